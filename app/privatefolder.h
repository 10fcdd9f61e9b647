#pragma once

#include "settings/result.h"

#include <string>

namespace zelto {

// A folder only this user may enter (0700, owned by the user, not a symbolic link), where the
// instance lock and the hand-over socket live. Open() makes it when missing and narrows a mode
// that lets others in; anything it cannot trust is refused with a reason.
class PrivateFolder {
public:
    // The preferred place, $XDG_RUNTIME_DIR/zelto; empty when the variable is unset or relative.
    static std::string runtimeCandidate();
    // The fall-back, $XDG_CONFIG_HOME/zelto or ~/.config/zelto.
    static std::string configCandidate();

    // Makes sPath usable; a failure says why.
    static Result<void> Open(const std::string& sPath, bool bMakeParents);
};

} // namespace zelto
