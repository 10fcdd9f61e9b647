/*
 * Turns the login inside an RTSP address into a ready Basic header value and has an rtspsrc add it
 * to its requests. The value is worked out once, when the signal is connected, and the handler
 * reads that same copy for each message. Connect before the element starts, or its first requests
 * go out without the header.
 */
#include "player/rtsplogin.h"

#include <cstring>

#include <gst/gst.h>
#include <gst/rtsp/gstrtspmessage.h>
#include <gst/rtsp/gstrtspurl.h>

namespace {

// rtspsrc's "before-send": the header goes on every request that carries none yet.
gboolean AddAuthorization(GstElement* /*pSrc*/, GstRTSPMessage* pMessage, gpointer pValue)
{
    if (gst_rtsp_message_get_type(pMessage) != GST_RTSP_MESSAGE_REQUEST) {
        // TRUE lets rtspsrc send the message, FALSE would drop it, so both paths return TRUE.
        return TRUE;
    }
    gchar* pPresent = nullptr;
    if (gst_rtsp_message_get_header(pMessage, GST_RTSP_HDR_AUTHORIZATION, &pPresent, 0) != GST_RTSP_OK) {
        gst_rtsp_message_add_header(pMessage, GST_RTSP_HDR_AUTHORIZATION, static_cast<const gchar*>(pValue));
    }
    return TRUE;
}

void FreeValue(gpointer pValue, GClosure* /*pClosure*/)
{
    g_free(pValue);
}

} // namespace

std::string TRtspLogin::BasicAuthorization(const std::string& sUrl)
{
    GstRTSPUrl* pUrl = nullptr;
    if (gst_rtsp_url_parse(sUrl.c_str(), &pUrl) != GST_RTSP_OK || !pUrl) {
        return {};
    }
    std::string sValue;
    // The parser has already decoded the name: "a%3Ab:pw@" gives user "a:b" and the login
    // "a:b:pw".
    if (pUrl->user && std::strchr(pUrl->user, ':')) {
        const std::string sLogin = std::string(pUrl->user) + ":" + (pUrl->passwd ? pUrl->passwd : "");
        gchar* pBase64 = g_base64_encode(reinterpret_cast<const guchar*>(sLogin.data()), sLogin.size());
        sValue = std::string("Basic ") + pBase64;
        g_free(pBase64);
    }
    gst_rtsp_url_free(pUrl);
    return sValue;
}

void TRtspLogin::SendWhereGStreamerCannot(GstElement* pRtspSrc, const std::string& sUrl)
{
    const std::string sValue = BasicAuthorization(sUrl);
    if (sValue.empty()) {
        return;
    }
    // The handler outlives sValue, so it gets its own copy, which FreeValue releases when the
    // handler is disconnected.
    g_signal_connect_data(
        pRtspSrc, "before-send", G_CALLBACK(AddAuthorization), g_strdup(sValue.c_str()), FreeValue, GConnectFlags(0));
}
