#pragma once

#include <string>

// How live network streams (cameras) are opened: the per-file options that cut probing and
// buffering and keep the picture at the live edge. Files and http(s) addresses get none.
class TLiveProfile {
public:
    // rtsp, rtsps, rtmp, srt, udp and rtp addresses (the scheme in any letter case).
    static bool IsLiveAddress(const std::string& sUrl);
    // The options for libmpv's "loadfile" of sUrl, as one "name=value,..." list; empty when the
    // address is not live.
    static std::string FileOptions(const std::string& sUrl);
    // Seconds within which a live stream must answer; after that the stream counts as failed.
    static constexpr int kConnectTimeoutSeconds = 10;
};
