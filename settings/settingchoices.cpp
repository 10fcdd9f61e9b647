/*
 * Supplies the fixed values of the hardware decoding and video output settings and the translated
 * text shown for each. The functions keep no state beyond constant tables. A mode passes through
 * two steps: its stored text is first mapped to one that suits this platform, and the description
 * is then looked up by that exact text. The lists and the description tables are separate, so a
 * new value has to be added to both.
 */
#include "settings/settingchoices.h"

#include <QCoreApplication>
#include <QHash>

namespace zelto {

QStringList hardwareDecodingChoices()
{
    return {QStringLiteral("no"), QStringLiteral("auto"), QStringLiteral("auto-unsafe"), QStringLiteral("vaapi"),
        QStringLiteral("vaapi-copy"), QStringLiteral("vdpau"), QStringLiteral("vdpau-copy"), QStringLiteral("drm"),
        QStringLiteral("drm-copy"), QStringLiteral("v4l2m2m"), QStringLiteral("v4l2m2m-copy"), QStringLiteral("nvdec"),
        QStringLiteral("nvdec-copy"), QStringLiteral("vulkan"), QStringLiteral("vulkan-copy"), QStringLiteral("cuda"),
        QStringLiteral("cuda-copy"), QStringLiteral("crystalhd")};
}

QString hardwareDecodingDescription(const QString& sMode)
{
    // The list is checked before the suffix is cut, so "no-copy" gives an empty text although its
    // base "no" is in the table.
    if (!hardwareDecodingChoices().contains(sMode))
        return QString();
    // A "-copy" mode is its base mode with the pictures copied back to the main memory.
    const bool bCopy = sMode.endsWith(QStringLiteral("-copy"));
    // 5 is the length of "-copy": "vaapi-copy" becomes "vaapi".
    const QString sBase = bCopy ? sMode.chopped(5) : sMode;
    // QT_TRANSLATE_NOOP just marks the text for the translation tools. The table is built once and
    // keeps the source texts, so translating at each call follows the translator installed at that
    // moment.
    static const QHash<QString, const char*> s_descriptions = {
        {QStringLiteral("no"), QT_TRANSLATE_NOOP("HardwareDecoding", "без, само процесорът")},
        {QStringLiteral("auto"), QT_TRANSLATE_NOOP("HardwareDecoding", "автоматично, само надеждните")},
        {QStringLiteral("auto-unsafe"), QT_TRANSLATE_NOOP("HardwareDecoding", "автоматично, всички")},
        {QStringLiteral("vaapi"), QT_TRANSLATE_NOOP("HardwareDecoding", "VA-API: Intel, AMD")},
        {QStringLiteral("vdpau"), QT_TRANSLATE_NOOP("HardwareDecoding", "VDPAU: по-стари NVIDIA, AMD")},
        {QStringLiteral("drm"), QT_TRANSLATE_NOOP("HardwareDecoding", "DRM: вградени платки (ARM)")},
        {QStringLiteral("v4l2m2m"), QT_TRANSLATE_NOOP("HardwareDecoding", "V4L2: вградени платки (ARM)")},
        {QStringLiteral("nvdec"), QT_TRANSLATE_NOOP("HardwareDecoding", "NVIDIA")},
        {QStringLiteral("vulkan"), QT_TRANSLATE_NOOP("HardwareDecoding", "Vulkan")},
        {QStringLiteral("cuda"), QT_TRANSLATE_NOOP("HardwareDecoding", "NVIDIA през CUDA")},
        {QStringLiteral("crystalhd"), QT_TRANSLATE_NOOP("HardwareDecoding", "Broadcom Crystal HD")},
    };
    // Each listed mode has its base in the table, so this lookup finds a text. A "-copy" mode
    // added without its base would lose that part of its description.
    const QString sDescription = QCoreApplication::translate("HardwareDecoding", s_descriptions.value(sBase));
    // "vdpau-copy" takes the text of "vdpau" and wraps it in the second pattern, so copy modes
    // need no table entries of their own.
    return bCopy ? QCoreApplication::translate("HardwareDecoding", "%1, с копиране в паметта").arg(sDescription)
                 : sDescription;
}

QStringList videoOutputChoices()
{
    return {QStringLiteral("auto"), QStringLiteral("gpu"), QStringLiteral("x11"), QStringLiteral("xv")};
}

QString videoOutputLabel()
{
    return QCoreApplication::translate("VideoOutput", "Изход на картината");
}

QString videoOutputDescription(const QString& sOutput)
{
    static const QHash<QString, const char*> s_descriptions = {
        {QStringLiteral("auto"),
            QT_TRANSLATE_NOOP("VideoOutput", "автоматично: OpenGL с видеокарта, иначе X11 или XVideo")},
        {QStringLiteral("gpu"), QT_TRANSLATE_NOOP("VideoOutput", "OpenGL (gpu)")},
        {QStringLiteral("x11"), QT_TRANSLATE_NOOP("VideoOutput", "X11, обща памет, без видеокарта")},
        {QStringLiteral("xv"), QT_TRANSLATE_NOOP("VideoOutput", "XVideo")},
    };
    // An unknown output yields a null pointer, the default value of the hash, which becomes the
    // empty description.
    const char* sText = s_descriptions.value(sOutput);
    return sText ? QCoreApplication::translate("VideoOutput", sText) : QString();
}

QString linuxHardwareDecoding(const QString& sStored)
{
    // Modes of the Windows build of the program, which libmpv on Linux does not have.
    static const QStringList s_windowsOnly = {QStringLiteral("dxva2"), QStringLiteral("dxva2-copy"),
        QStringLiteral("d3d11va"), QStringLiteral("d3d11va-copy")};
    // The match is exact and case-sensitive. "d3d11va-copy" becomes plain "auto", while an empty
    // or unknown text passes through as it is.
    return s_windowsOnly.contains(sStored) ? QStringLiteral("auto") : sStored;
}

} // namespace zelto
