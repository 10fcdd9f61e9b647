// The main window under a window manager: before the application object, a desktop of the test's own
// (Xvfb and openbox) in the test's own home, alive until the process ends.
// With "--dpi=192" the desktop runs at 192 dots per inch without Qt's own scaling, so the window
// scales itself (Scale 2). "--screen=WxH" gives the screen's size in pixels (else 1920x1080 at the
// dots per inch), and "--scale=N" has Qt scale every window N times.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/desktopsession.h"
#include "tests/support/testmain.h"

namespace {

std::optional<int> StartDesktop(int argc, char** argv)
{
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
    // Outlives the application object and the tests: it goes when the process ends.
    static std::unique_ptr<DesktopSession> s_cDesktop;
    s_cDesktop = std::make_unique<DesktopSession>(nWidth, nHeight, nDpi);
    if (!s_cDesktop->ok()) {
        std::fprintf(stderr, "no desktop for the test: %s\n", s_cDesktop->error().c_str());
        return 1;
    }
    return std::nullopt;
}

[[maybe_unused]] const bool kDesktopKnown = zelto::test::SetBeforeStart(StartDesktop);

} // namespace
