#include "settings/settingchoices.h"

namespace zelto {

QStringList hardwareDecodingChoices()
{
    return {QStringLiteral("no"), QStringLiteral("auto"), QStringLiteral("auto-unsafe"), QStringLiteral("vaapi"),
        QStringLiteral("vaapi-copy"), QStringLiteral("vdpau"), QStringLiteral("vdpau-copy"), QStringLiteral("drm"),
        QStringLiteral("drm-copy"), QStringLiteral("v4l2m2m"), QStringLiteral("v4l2m2m-copy"), QStringLiteral("nvdec"),
        QStringLiteral("nvdec-copy"), QStringLiteral("vulkan"), QStringLiteral("vulkan-copy"), QStringLiteral("cuda"),
        QStringLiteral("cuda-copy"), QStringLiteral("crystalhd")};
}

QString linuxHardwareDecoding(const QString& sStored)
{
    // Modes of the Windows build of the program, which libmpv on Linux does not have.
    static const QStringList s_windowsOnly = {QStringLiteral("dxva2"), QStringLiteral("dxva2-copy"),
        QStringLiteral("d3d11va"), QStringLiteral("d3d11va-copy")};
    return s_windowsOnly.contains(sStored) ? QStringLiteral("auto") : sStored;
}

} // namespace zelto
