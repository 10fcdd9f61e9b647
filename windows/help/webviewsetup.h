#pragma once

class QWebEngineProfile;

namespace zelto {

// What the embedded browser engine needs from the process, and the one profile the help window uses.
class WebViewSetup {
public:
    // Call before the QApplication exists: the engine shares OpenGL contexts with the widgets.
    static void beforeApplication();
    // The help window's profile, made on first use and owned by the application. Its data lives in a
    // folder of its own under the user's data directory. Running as root, the engine is started
    // without its sandbox (it refuses to start one for root), and that is said once on stderr.
    static QWebEngineProfile* profile();
    // True when the profile was (or would be) made without the sandbox.
    static bool runsWithoutSandbox();
};

} // namespace zelto
