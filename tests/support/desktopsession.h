#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

#include "tests/support/tempdir.h"

// A desktop of the test's own: a virtual X server of the given size and dots per inch with Debian's
// openbox managing its windows, so that windows get frames, placement and maximising as users see
// them. DISPLAY points at it while it lives; both processes stop with it.
class DesktopSession {
public:
    DesktopSession(int nWidth, int nHeight, int nDpi);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // False when the X server or the window manager did not come up; error() says why.
    bool ok() const { return m_sError.empty(); }
    const std::string& error() const { return m_sError; }

private:
    bool StartServer(int nWidth, int nHeight, int nDpi);
    bool StartWindowManager();

    std::unique_ptr<TempDir> m_cDir;
    pid_t m_nServer = -1;
    pid_t m_nWindowManager = -1;
    std::string m_sError;
};
