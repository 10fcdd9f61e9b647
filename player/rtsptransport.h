#pragma once

#include <string>

// How RTSP streams travel from the camera, for both readers (GStreamer's and libmpv's own).
// Auto is what camera clients do: RTP interleaved in the RTSP connection (TCP) first, RTP over UDP
// when the camera refuses TCP or offers only UDP, multicast where the camera announces it. The
// other modes force one transport.
class TRtspTransport {
public:
    enum class EMode { Auto, Tcp, Udp, Multicast };
    // "auto", "tcp", "udp", "multicast" (any case, spaces around ignored); anything else is Auto,
    // with bKnown false.
    static EMode ModeFromText(const std::string& sText, bool* pKnown = nullptr);
    static std::string TextOf(EMode eMode);

    // The process's mode, for every stream opened after the call.
    static void SetMode(EMode eMode);
    static EMode Mode();
};
