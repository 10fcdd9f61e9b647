#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The RTSP peer (tests/peers/rtsp_server.py) on 127.0.0.1 and a free port:
// started on construction, stopped on destruction. Mounts: "hd" 1280x720,
// "pal" 720x576, "vga" 640x480 and "secure" 640x480 behind kUser/kPassword.
class RtspTestServer {
public:
    RtspTestServer();
    // "secure" behind another user and password.
    RtspTestServer(const std::string& user, const std::string& password);
    // Also nCameras cameras with two streams each: "camN/main" 1280x720 and "camN/sub" 640x360.
    explicit RtspTestServer(int nCameras);
    // The same with the two streams at other sizes, "WxH" each; with bCameraNoise the streams cost
    // what a camera's cost to decode (snow above and below the pattern, a camera's bit rate).
    RtspTestServer(int nCameras, const std::string& sMainSize, const std::string& sSubSize, bool bCameraNoise = false);
    ~RtspTestServer();
    RtspTestServer(const RtspTestServer&) = delete;
    RtspTestServer& operator=(const RtspTestServer&) = delete;

    bool ok() const { return m_nPort > 0; }
    int port() const { return m_nPort; }
    // "rtsp://127.0.0.1:<port>/<mount>"
    std::string url(const std::string& mount) const;
    // The same with "user:password@" after "://".
    std::string urlWithCredentials(
        const std::string& mount, const std::string& user, const std::string& password) const;

    // Every request the peer has had so far, one line each: "<METHOD> <path> <user:password or ->",
    // and "CLOSED - -" for each client connection that has ended.
    std::vector<std::string> requests() const;
    // A camera dying and coming back, or hanging: the peer killed outright, started again on
    // the same port, stopped and continued (SIGSTOP / SIGCONT).
    void Kill();
    bool Restart();
    void Suspend();
    void Continue();
    // The peer's next line of output after "READY" (the flip mounts report there); false when
    // none came within nTimeoutMs.
    bool NextLine(std::string& sLine, int nTimeoutMs);

    static constexpr const char* kUser = "viewer";
    static constexpr const char* kPassword = "s3cret";

private:
    bool Start(const std::string& user, const std::string& password);
    int ReadReadyPort(int nTimeoutMs);
    void Signal(int nSignal);
    void StopProcess();

    pid_t m_nPid = -1;
    int m_nStdin = -1; // closing it tells the peer to end
    int m_nStdout = -1;
    int m_nPort = 0;
    std::string m_sLogPath;
    std::string m_sUser;
    std::string m_sPassword;
    int m_nCameras = 0;
    std::string m_sMainSize = "1280x720";
    std::string m_sSubSize = "640x360";
    bool m_bCameraNoise = false;
};
