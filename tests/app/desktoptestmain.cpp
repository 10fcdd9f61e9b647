// Test entry for the main window under a window manager: a desktop of the test's own (Xvfb and
// openbox), then a QApplication set up as the program sets it up, in a home of its own.
// With "--dpi=192" the desktop runs at 192 dots per inch without Qt's own scaling, so the window
// scales itself (Scale 2). "--screen=WxH" gives the screen's size in pixels (else 1920x1080 at the
// dots per inch), and "--scale=N" has Qt scale every window N times.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/processsetup.h"
#include "tests/support/desktopsession.h"
#include "tests/support/isolatedhome.h"
#include "windows/help/webviewsetup.h"

int main(int argc, char* argv[])
{
    IsolateUserFolders();
    int nDpi = 96;
    int nWidth = 0, nHeight = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dpi=", 6) == 0)
            nDpi = std::atoi(argv[i] + 6);
        else if (std::strncmp(argv[i], "--screen=", 9) == 0)
            std::sscanf(argv[i] + 9, "%dx%d", &nWidth, &nHeight);
        else if (std::strncmp(argv[i], "--scale=", 8) == 0)
            setenv("QT_SCALE_FACTOR", argv[i] + 8, 1);
    }
    if (nDpi != 96) {
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
        setenv("QT_FONT_DPI", std::to_string(nDpi).c_str(), 1);
    }
    if (nWidth <= 0 || nHeight <= 0) {
        nWidth = 1920 * nDpi / 96;
        nHeight = 1080 * nDpi / 96;
    }
    DesktopSession desktop(nWidth, nHeight, nDpi);
    if (!desktop.ok()) {
        std::fprintf(stderr, "no desktop for the test: %s\n", desktop.error().c_str());
        return 1;
    }
    zelto::WebViewSetup::beforeApplication();
    QApplication app(argc, argv);
    zelto::SetUpApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
