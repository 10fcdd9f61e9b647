#pragma once

class QWidget;

// What the window manager the program's windows live under does for them.
class TWindowManager {
public:
    // Whether something puts a window asked to go full screen over its whole screen, and back to its
    // place when it leaves: an X11 window manager that says it does full screen, or another platform
    // itself. Bare X puts nothing anywhere: there the window is to be placed by hand.
    static bool PutsFullScreen(const QWidget* window);
};
