#pragma once

#include <QString>

namespace zelto {

// The window values as stored: outer size in pixels at 96 dots per inch.
struct WindowGeometry {
    int WindowState = 0; // 0 normal, 1 minimised, 2 maximised; anything else leaves the state alone
    int Height = 643;
    int Width = 1157;
    bool WidthStored = false; // false: Width is the default, the least a window is given
};

// The main window's setting fields; the rest of the program reads these, never the store.
struct MainSettings {
    QString HardwareDecoding = QStringLiteral("no");
    // How the picture is drawn: "auto" (by the machine's OpenGL), "gpu", "x11" or "xv".
    QString VideoOutput = QStringLiteral("auto");
    QString SkinName = QStringLiteral("DevExpressStyle");
    WindowGeometry Window;
    bool SingleTab = false;
    int MAX_RECENT = 20;
    // More new tabs than this from one batch of addresses are opened only when the user agrees.
    int MAX_TABS_AT_ONCE = 16;
    // Seconds after which a recording goes on into its next file.
    int RecordSegmentSeconds = 600;
    double Scale = 1.0; // the window's dots per inch / 96, set by the main window, never stored
};

} // namespace zelto
