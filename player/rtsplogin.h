#pragma once

#include <string>

struct _GstElement;

// GStreamer's RTSP client will not log in with a user name holding ":" (it refuses such a name for Basic and
// Digest alike), though a camera's account may have one and an address carries it percent-encoded.
// For such an address the login is sent by us instead: a Basic "Authorization" header on every request.
// Other addresses are left to GStreamer, which answers the camera's own challenge.
class TRtspLogin {
public:
    // The header's value for the address ("Basic " and the base64 of "user:password", both as typed), or ""
    // when GStreamer sends the address's login itself (no user name, or one without ":").
    static std::string BasicAuthorization(const std::string& sUrl);
    // Has pRtspSrc, an rtspsrc reading sUrl, send that header where BasicAuthorization gives one.
    static void SendWhereGStreamerCannot(_GstElement* pRtspSrc, const std::string& sUrl);
};
