#pragma once

#include <string>

namespace zelto {

// Whether the program can open a window at all, asked before the application object exists: Qt
// ends the process with an abort when it finds no display, leaving the user a core dump instead of
// a reason.
class DisplayCheck {
public:
    // Empty when the environment names a display, or a platform that shows without one (offscreen,
    // vnc, ...); otherwise the reason, for the user.
    static std::string Missing();

    // Around the application object's construction: a display that is named but cannot be opened
    // ends the process with the reason on standard error and kNoDisplayExit, not an abort.
    static void WatchConstruction();
    static void EndWatch();

    static constexpr int kNoDisplayExit = 1;
};

} // namespace zelto
