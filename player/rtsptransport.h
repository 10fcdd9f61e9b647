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

    // The transports one open of an address may use: one of them, or every one in the reader's own
    // order (UDP, multicast, then TCP, which libavformat and rtspsrc both also take when UDP brings
    // nothing).
    enum class EChoice { Tcp, Udp, Multicast, Every };
    // For the next open of sUrl. A forced mode gives its transport. Auto gives TCP, and after an
    // open of the address over TCP failed before it played, every transport; after one with every
    // transport failed, TCP again. What played is kept for the address's next opens.
    static EChoice ChoiceFor(const std::string& sUrl);
    // An open of sUrl with ChoiceFor's choice failed before the stream played.
    static void OpenFailed(const std::string& sUrl);
    // libavformat's rtsp_transport flags for eChoice ("tcp", "udp+udp_multicast+tcp", ...).
    static std::string LavfFlags(EChoice eChoice);
};
