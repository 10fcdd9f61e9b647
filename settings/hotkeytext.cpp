/*
 * Strips hotkey ampersands from captions in one pass, with or without regard to pairs.
 */
#include "settings/hotkeytext.h"

namespace zelto {

QString removeHotkeyMarkers(const QString& sText)
{
    QString sResult;
    sResult.reserve(sText.size());
    for (int i = 0; i < sText.size(); ++i) {
        if (sText.at(i) == QLatin1Char('&')) {
            // Steps onto the character to keep: "a&&b&" gives "a&b".
            if (++i >= sText.size())
                break;
        }
        sResult += sText.at(i);
    }
    return sResult;
}

QString removeAmpersands(const QString& sText)
{
    QString sResult = sText;
    return sResult.remove(QLatin1Char('&'));
}

} // namespace zelto
