#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

// The fake ONVIF cameras (tests/peers/onvif_camera.py), started on construction with the given
// options and ended on destruction. Only inside the network namespace of tests/peers/in_netns.sh
// do their discovery answers reach anyone.
class FakeCameras {
public:
    explicit FakeCameras(const QStringList& yOptions, int nRtspPort = 554);
    ~FakeCameras();
    FakeCameras(const FakeCameras&) = delete;
    FakeCameras& operator=(const FakeCameras&) = delete;

    bool ok() const { return !m_yAddresses.isEmpty(); }
    // The device service address of camera n (from 1).
    QUrl address(int n) const { return m_yAddresses.value(n - 1); }
    // The PTZ commands the cameras received, in order: "cam<n> <Command> [arguments]".
    QStringList ptzLog() const;
    // Every request the cameras received: "cam<n> <host reached> <Action> <token|digest|basic|none>".
    QStringList requestLog() const;
    void silence(int n);

    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "pass";

private:
    QProcess m_cProcess;
    QTemporaryDir m_cDir;
    QList<QUrl> m_yAddresses;
};

// Runs the event loop until fnDone is true or nMs have passed; says whether it became true.
bool WaitFor(const std::function<bool()>& fnDone, int nMs = 15000);
