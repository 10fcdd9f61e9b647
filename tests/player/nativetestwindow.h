#pragma once

#include <string>

typedef struct _XDisplay Display;

// A plain X11 window to embed a player in, as the program's video panel is.
class NativeTestWindow {
public:
    NativeTestWindow(int nWidth = 640, int nHeight = 360);
    ~NativeTestWindow();
    NativeTestWindow(const NativeTestWindow&) = delete;
    NativeTestWindow& operator=(const NativeTestWindow&) = delete;

    bool ok() const { return m_nWindow != 0; }
    // The window id as decimal text, as InitPlayer takes it.
    std::string handle() const { return std::to_string(m_nWindow); }
    // Mapped windows directly under the root window that this process owns
    // (by _NET_WM_PID) other than this one: a video output that ignored "wid".
    int foreignTopLevelCount() const;

    struct PointerEvents {
        int nMotions = 0;
        int nPresses = 0;
    };
    // Sends a pointer move and a double-click to the innermost child window at
    // the panel's centre (the video output's own window), to be passed up to
    // the panel as X passes real ones. False when there is no child window.
    bool sendPointerEventsToChild();
    // Pointer events that reached this window itself since the last call
    // (events over a child window arrive here only if the child lets them through).
    PointerEvents takePointerEvents();

private:
    Display* m_pDisplay = nullptr;
    unsigned long m_nWindow = 0;
};

// A request on a window that is gone, on a connection of its own, waited for: the X server answers
// with an error, which goes to the process's error handler.
void CauseXError();
