#include "settings/settingchoices.h"

#include "settings/hotkeytext.h"

namespace zelto {

QStringList hardwareDecodingChoices()
{
    return { QStringLiteral("no"), QStringLiteral("auto"), QStringLiteral("auto-unsafe"), QStringLiteral("vaapi"),
             QStringLiteral("vaapi-copy"), QStringLiteral("vdpau"), QStringLiteral("vdpau-copy"),
             QStringLiteral("drm"), QStringLiteral("drm-copy"), QStringLiteral("v4l2m2m"),
             QStringLiteral("v4l2m2m-copy"), QStringLiteral("nvdec"), QStringLiteral("nvdec-copy"),
             QStringLiteral("vulkan"), QStringLiteral("vulkan-copy"), QStringLiteral("cuda"),
             QStringLiteral("cuda-copy"), QStringLiteral("crystalhd") };
}

QString linuxHardwareDecoding(const QString& sStored)
{
    // Modes of the Windows build of the program, which libmpv on Linux does not have.
    static const QStringList s_windowsOnly = { QStringLiteral("dxva2"), QStringLiteral("dxva2-copy"),
                                               QStringLiteral("d3d11va"), QStringLiteral("d3d11va-copy") };
    return s_windowsOnly.contains(sStored) ? QStringLiteral("auto") : sStored;
}

QVector<SkinMenuItem> skinMenuItems()
{
    static const char* const s_items[][2] = {
        { "Office2019White1", "Office2019White" }, { "Office2019Colorful1", "Office2019Colorful" },
        { "Office2019Black1", "Office2019Black" }, { "Office2019DarkGray1", "Office2019DarkGray" },
        { "Office2016Colorful1", "Office2016Colorful" }, { "Office2016Dark1", "Office2016Dark" },
        { "Office2013DarkGray1", "Office2013DarkGray" }, { "Office2013White1", "Office2013White" },
        { "Office2013LightGray1", "Office2013LightGray" }, { "Office2019Colorful2", "Office2010Blue" },
        { "Office2010Black1", "Office2010Black" }, { "Office2010Silver1", "Office2010Silver" },
        { "Office2007Black1", "Office2007Black" }, { "Office2007Blue1", "Office2007Blue" },
        { "Office2007Green1", "Office2007Green" }, { "Office2007Pink1", "Office2007Pink" },
        { "Office2007Silver1", "Office2007Silver" }, { "VisualStudio2013Blue1", "VisualStudio2013Blue" },
        { "VisualStudio2013Dark1", "VisualStudio2013Dark" }, { "VisualStudio2013Light1", "VisualStudio2013Light" },
        { "VS20101", "VS2010" }, { "Blue1", "Blue" }, { "Basic1", "Basic" }, { "McSkin1", "McSkin" },
        { "MoneyTwins1", "MoneyTwins" }, { "DevExpressStyle1", "DevExpressStyle" },
    };
    QVector<SkinMenuItem> items;
    for (const auto& item : s_items)
        items.push_back({ QString::fromLatin1(item[0]), QString::fromLatin1(item[1]) });
    return items;
}

int skinMenuIndex(const QVector<QString>& captions, const QString& sSkinName)
{
    for (int i = 0; i < captions.size(); ++i) {
        if (removeAmpersands(captions.at(i)) == sSkinName)
            return i;
    }
    return -1;
}

} // namespace zelto
