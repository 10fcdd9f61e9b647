#pragma once

#include <QString>

namespace zelto {

// Where the help page "zelto.html" is found: beside the executable (where the build puts it), or in
// the installed data folder (share/zelto beside the executable's bin/) of an installed program. When
// neither holds it, the path beside the executable; the help window then says the page is missing.
// An English desktop is shown its English twin, "zelto_en.html", from the same places.
class HelpPage {
public:
    static QString fileName(); // "zelto.html" or "zelto_en.html", by the language shown
    static QString path();
    // The two places looked at.
    static QString besideExecutable();
    static QString installedCopy();
    // What the help window shows in place of a page that is missing or cannot be read at sPath.
    static QString missingPageHtml(const QString& sPath);
};

} // namespace zelto
