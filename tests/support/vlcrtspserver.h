#pragma once

#include <string>
#include <sys/types.h>

#include "tests/support/tempdir.h"

// VLC's RTSP server (Debian's vlc-bin) on 127.0.0.1 and a free port, as a second RTSP stack
// beside the GStreamer peer: it serves one looped two-minute H.264 clip (VLC ends the stream to its
// clients where the loop starts again) at "rtsp://127.0.0.1:<port>/<mount>",
// with or without A-law sound, over RTP on UDP only (it answers 461 to a request for TCP).
// Started on construction (VLC does not run as root: then as the user nobody), stopped on
// destruction, and with the test process if that dies first.
class VlcRtspServer {
public:
    enum ESound { kVideoOnly, kWithAlaw };
    VlcRtspServer(const std::string& sMount, ESound eSound);
    ~VlcRtspServer();
    VlcRtspServer(const VlcRtspServer&) = delete;
    VlcRtspServer& operator=(const VlcRtspServer&) = delete;

    bool ok() const { return m_nPort > 0; }
    int port() const { return m_nPort; }
    std::string url() const;

private:
    bool MakeClip(ESound eSound);
    bool Start(int nPort);
    bool WaitUntilListening(int nPort);
    void Stop();

    TempDir m_cDir{"zelto-vlc"};
    std::string m_sMount;
    std::string m_sClip;
    pid_t m_nPid = -1;
    int m_nPort = 0;
};
