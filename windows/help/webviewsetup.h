#pragma once

class QWebEngineProfile;

namespace zelto {

// The one profile the help window uses. The engine's need from the process (OpenGL contexts shared
// with the widgets) is met by the program's start (app/programstart).
class WebViewSetup {
public:
    // The help window's profile, made on first use and owned by the application. Its data lives in a
    // folder of its own under the user's data directory. Running as root, the engine is started
    // without its sandbox (it refuses to start one for root), and that is said once on stderr.
    static QWebEngineProfile* profile();
    // True when the profile was (or would be) made without the sandbox.
    static bool runsWithoutSandbox();
};

} // namespace zelto
