#pragma once

#include <QString>

namespace zelto {

// Decides where the program's own files live ("zelto.DB3", "history.ini", "screenshots", "zelto.log"):
// beside the executable when that folder is writable, otherwise $XDG_DATA_HOME/zelto (created on demand).
// When that data folder has no catalogue yet and the executable's folder has one, the catalogue and the
// history are copied over, and a notice for the user says so. An installed program (its help page in
// its prefix's share/zelto, none beside the executable) always uses $XDG_DATA_HOME/zelto: a system
// folder is no place for a user's files, even where the user can write it.
class DataPaths {
public:
    static const char* const HelpPageName; // "zelto.html"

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
    // Where an installation keeps the files it ships: share/zelto/ beside the executable's bin/.
    static QString installedDataFolderFor(const QString& executableFolder);
    // The help page is there, and not beside the executable as in a build tree or an unpacked copy.
    static bool isInstalledAt(const QString& executableFolder);

    // What the user should be told about the choice of folder (the files copied), once; "" when nothing.
    static QString takeNotice();
};

} // namespace zelto
