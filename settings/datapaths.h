#pragma once

#include <QString>

namespace zelto {

// Decides where the program's own files live ("zelto.DB3", "history.ini", "screenshots", "zelto.html"):
// beside the executable when that folder is writable, otherwise $XDG_DATA_HOME/zelto (created on demand).
// When that data folder has no catalogue yet and the executable's folder has one, the catalogue and the
// history are copied over, and a notice for the user says so.
class DataPaths {
public:
    // The folder, always ending in '/'.
    static QString folder();
    // folder() + name.
    static QString file(const QString& name);
    // Tests point the program at a temporary folder; an empty text restores the normal rule.
    static void setFolderOverride(const QString& folder);

    // The rule itself, for a given executable folder: that folder when it is writable,
    // else userDataFolder(), which is created here.
    static QString folderFor(const QString& executableFolder);
    // $XDG_DATA_HOME/zelto/ (or ~/.local/share/zelto/).
    static QString userDataFolder();

    // What the user should be told about the choice of folder (the files copied), once; "" when nothing.
    static QString takeNotice();
};

} // namespace zelto
