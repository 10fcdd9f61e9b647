#pragma once

#include <QString>
#include <QStringList>

#include "settings/result.h"

class QMimeData;

namespace zelto {

// What the program accepts as an address to play from outside its own menus (the command line,
// the hand-over from a second start, a drop): a URL with a scheme, kept as written, or an existing
// local file, made absolute so that it still names the same file in another process.
class AddressText {
public:
    // The address to play, or why sText is refused.
    static Result<QString> Normalize(const QString& sText, const QString& sWorkingFolder);
    // True for a text that another process may hand over as it is: a URL or an absolute path,
    // without line breaks or other control characters.
    static bool IsPlain(const QString& sAddress);
    // What a tab opened by an address not in the catalogue is called: a local file by its name,
    // anything else by the address with its password masked.
    static QString Title(const QString& sAddress);
    // The addresses a drop carries (its URLs, else the lines of its text); unusable items are left out.
    static QStringList FromMimeData(const QMimeData* data);
};

} // namespace zelto
