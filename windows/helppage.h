#pragma once

#include <QString>

namespace zelto {

// Where the help page "zelto.html" is found: beside the executable (where the build puts it), else in
// the installed data folder (share/zelto beside the executable's bin/). When neither holds it, the path beside the executable, so the web view
// shows its own page for a missing file.
class HelpPage {
public:
    static QString fileName(); // "zelto.html"
    static QString path();
    // The two places looked at, in this order.
    static QString besideExecutable();
    static QString installedCopy();
};

} // namespace zelto
