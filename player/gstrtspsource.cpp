#include "player/gstrtspsource.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <utility>

#include <gio/gio.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "player/liveprofile.h"
#include "player/mpvnames.h"

namespace {

// The elements that turn one encoding's RTP packets into whole frames for the muxer.
struct TCodec {
    const char* sEncoding;
    const char* sDepayloader;
    const char* sParser;
};

const TCodec kVideoCodecs[] = {
    {"H264", "rtph264depay", "h264parse"},
    {"H265", "rtph265depay", "h265parse"},
};

const char* const kPipelineElements[] = {"rtspsrc", "matroskamux", "appsink"};

const TCodec* VideoCodec(const char* sEncoding)
{
    for (const TCodec& cCodec : kVideoCodecs) {
        if (sEncoding && g_ascii_strcasecmp(sEncoding, cCodec.sEncoding) == 0) {
            return &cCodec;
        }
    }
    return nullptr;
}

bool HasElement(const char* sName)
{
    GstElementFactory* pFactory = gst_element_factory_find(sName);
    if (!pFactory) {
        return false;
    }
    gst_object_unref(pFactory);
    return true;
}

bool GstReady(std::string& sWhy)
{
    static const std::string sInitFailure = [] {
        GError* pError = nullptr;
        if (gst_init_check(nullptr, nullptr, &pError)) {
            return std::string();
        }
        std::string sText = std::string("GStreamer could not start: ") + (pError ? pError->message : "?");
        g_clear_error(&pError);
        return sText;
    }();
    sWhy = sInitFailure;
    return sWhy.empty();
}

void LoadElement(const char* sName)
{
    GstElementFactory* pFactory = gst_element_factory_find(sName);
    if (!pFactory) {
        return;
    }
    if (GstPluginFeature* pLoaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(pFactory))) {
        gst_object_unref(pLoaded);
    }
    gst_object_unref(pFactory);
}

// What libavformat says when a connection fails, so the reason reads the same on either path.
std::string ConnectionFailure(const std::string& sUrl)
{
    GUri* pUri = g_uri_parse(sUrl.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!pUri || !g_uri_get_host(pUri)) {
        if (pUri) {
            g_uri_unref(pUri);
        }
        return "rtsp: could not connect to " + sUrl;
    }
    const std::string sHost = g_uri_get_host(pUri);
    const bool bTls = g_ascii_strcasecmp(g_uri_get_scheme(pUri), "rtsps") == 0;
    const int nPort = g_uri_get_port(pUri) > 0 ? g_uri_get_port(pUri) : bTls ? 322 : 554;
    g_uri_unref(pUri);
    const std::string sTarget = "tcp://" + sHost + ":" + std::to_string(nPort);

    GSocketClient* pClient = g_socket_client_new();
    g_socket_client_set_timeout(pClient, 2);
    GError* pError = nullptr;
    GSocketConnection* pConn =
        g_socket_client_connect_to_host(pClient, sHost.c_str(), static_cast<guint16>(nPort), nullptr, &pError);
    g_object_unref(pClient);
    std::string sText;
    if (pConn) {
        g_object_unref(pConn);
        sText = "rtsp: the server at " + sTarget + " took the connection but no stream started";
    } else if (pError && pError->domain == G_RESOLVER_ERROR) {
        sText = "Failed to resolve hostname " + sHost + ": Name or service not known";
    } else {
        const char* sCause = "Connection failed";
        if (pError && pError->domain == G_IO_ERROR) {
            switch (pError->code) {
            case G_IO_ERROR_CONNECTION_REFUSED:
                sCause = "Connection refused";
                break;
            case G_IO_ERROR_HOST_UNREACHABLE:
                sCause = "No route to host";
                break;
            case G_IO_ERROR_NETWORK_UNREACHABLE:
                sCause = "Network is unreachable";
                break;
            case G_IO_ERROR_TIMED_OUT:
                sCause = "Connection timed out";
                break;
            default:
                break;
            }
        }
        sText = "tcp: Connection to " + sTarget + " failed: " + sCause;
    }
    g_clear_error(&pError);
    return sText;
}

} // namespace

std::string TGstRtspSource::Missing()
{
    std::string sWhy;
    if (!GstReady(sWhy)) {
        return sWhy;
    }
    for (const char* sName : kPipelineElements) {
        if (!HasElement(sName)) {
            return std::string("the GStreamer element ") + sName + " is not installed";
        }
    }
    for (const TCodec& cCodec : kVideoCodecs) {
        for (const char* sName : {cCodec.sDepayloader, cCodec.sParser}) {
            if (!HasElement(sName)) {
                return std::string("the GStreamer element ") + sName + " is not installed";
            }
        }
    }
    return {};
}

void TGstRtspSource::Prepare()
{
    // Waited for at exit, so the process never ends while GStreamer is half started.
    static const std::future<void> s_cPrepared = std::async(std::launch::async, [] {
        std::string sWhy;
        if (!GstReady(sWhy)) {
            return;
        }
        for (const char* sName : kPipelineElements) {
            LoadElement(sName);
        }
        for (const TCodec& cCodec : kVideoCodecs) {
            LoadElement(cCodec.sDepayloader);
            LoadElement(cCodec.sParser);
        }
    });
}

TGstRtspSource::TGstRtspSource(const std::string& sUrl, TNotify fnNotify)
    : m_sUrl(sUrl), m_fnNotify(std::move(fnNotify))
{
    std::string sWhy;
    if (!GstReady(sWhy)) {
        Fallback(sWhy);
        return;
    }
    m_pPipeline = gst_pipeline_new(nullptr);
    GstElement* pSrc = gst_element_factory_make("rtspsrc", nullptr);
    m_pMux = gst_element_factory_make("matroskamux", nullptr);
    GstElement* pSink = gst_element_factory_make("appsink", nullptr);
    if (!pSrc || !m_pMux || !pSink) {
        for (GstElement* pElement : {pSrc, m_pMux, pSink}) {
            if (pElement) {
                gst_object_unref(pElement);
            }
        }
        m_pMux = nullptr;
        Fallback("GStreamer lacks rtspsrc, matroskamux or appsink");
        return;
    }
    // No jitter delay: each frame goes on as soon as its packets are in. Within the same time as
    // libavformat's, a silent server ends the stream. Certificates are taken as libavformat takes
    // them: cameras mostly carry their own.
    g_object_set(pSrc, "location", sUrl.c_str(), "latency", 0u, "tcp-timeout",
        static_cast<guint64>(TLiveProfile::kConnectTimeoutSeconds) * G_USEC_PER_SEC, "tls-validation-flags",
        G_TLS_CERTIFICATE_NO_FLAGS, nullptr);
    g_object_set(m_pMux, "streamable", TRUE, nullptr);
    g_object_set(pSink, "sync", FALSE, "enable-last-sample", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(m_pPipeline), pSrc, m_pMux, pSink, nullptr);
    gst_element_link(m_pMux, pSink);

    g_signal_connect(pSrc, "select-stream", G_CALLBACK(OnSelectStream), this);
    g_signal_connect(pSrc, "pad-added", G_CALLBACK(OnPadAdded), this);
    GstAppSinkCallbacks cCallbacks{};
    cCallbacks.new_sample = reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(OnNewSample);
    gst_app_sink_set_callbacks(GST_APP_SINK(pSink), &cCallbacks, this, nullptr);
    GstBus* pBus = gst_element_get_bus(m_pPipeline);
    gst_bus_set_sync_handler(
        pBus, reinterpret_cast<GstBusSyncHandler>(reinterpret_cast<void (*)()>(OnBusMessage)), this, nullptr);
    gst_object_unref(pBus);

    if (gst_element_set_state(m_pPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        End(edFailed);
    }
}

TGstRtspSource::~TGstRtspSource()
{
    Cancel();
    if (!m_pPipeline) {
        return;
    }
    // Waits for GStreamer's threads, which call back into this object, to end.
    gst_element_set_state(m_pPipeline, GST_STATE_NULL);
    GstBus* pBus = gst_element_get_bus(m_pPipeline);
    gst_bus_set_sync_handler(pBus, nullptr, nullptr, nullptr);
    gst_object_unref(pBus);
    gst_object_unref(m_pPipeline);
}

std::int64_t TGstRtspSource::Read(char* pBuf, std::uint64_t nBytes)
{
    using namespace std::chrono;
    std::unique_lock<std::mutex> cGuard(m_cLock);
    // A server that goes silent ends the stream as libavformat's socket time-out would.
    const auto cSilence = seconds(TLiveProfile::kConnectTimeoutSeconds);
    auto cDeadline = steady_clock::now() + cSilence;
    while (m_nRead == m_sData.size() && !m_bCancelled && m_eEnd != edEnded && m_eEnd != edFailed) {
        if (m_cArrived.wait_until(cGuard, cDeadline) == std::cv_status::timeout && m_bReceived && m_eEnd == edNone) {
            m_eEnd = edEnded;
            cGuard.unlock();
            Notify(TNotice::nkLine, "rtspsrc",
                "rtsp: no data for " + std::to_string(TLiveProfile::kConnectTimeoutSeconds) +
                    " s: the connection timed out");
            cGuard.lock();
        } else if (!m_bReceived) {
            cDeadline = steady_clock::now() + cSilence;
        }
    }
    if (m_bCancelled) {
        return -1;
    }
    if (m_nRead == m_sData.size()) {
        return m_eEnd == edEnded ? 0 : -1;
    }
    const std::size_t nCount = std::min<std::size_t>(nBytes, m_sData.size() - m_nRead);
    std::memcpy(pBuf, m_sData.data() + m_nRead, nCount);
    m_nRead += nCount;
    if (m_nRead == m_sData.size()) {
        m_sData.clear();
        m_nRead = 0;
    }
    return static_cast<std::int64_t>(nCount);
}

void TGstRtspSource::Cancel()
{
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        m_bCancelled = true;
    }
    m_cArrived.notify_all();
}

void TGstRtspSource::End(EEnd eEnd)
{
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        if (m_eEnd != edNone) {
            return;
        }
        m_eEnd = eEnd;
    }
    m_cArrived.notify_all();
}

void TGstRtspSource::Notify(TNotice::EKind eKind, const std::string& sPrefix, const std::string& sText)
{
    if (m_fnNotify) {
        m_fnNotify(TNotice{eKind, sPrefix, sText});
    }
}

void TGstRtspSource::Fallback(const std::string& sWhy)
{
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        if (m_eEnd != edNone || m_bCancelled) {
            return;
        }
        // The reader waits for the player to replace this stream, not to end it.
        m_eEnd = edFallback;
    }
    Notify(TNotice::nkFallback, {}, sWhy);
}

// Before SETUP: only streams whose every track this pipeline can hand on are taken.
int TGstRtspSource::OnSelectStream(GstElement*, unsigned, void* pCaps, void* pSelf)
{
    auto* pThis = static_cast<TGstRtspSource*>(pSelf);
    const GstStructure* pInfo = gst_caps_get_structure(static_cast<GstCaps*>(pCaps), 0);
    const char* sMedia = gst_structure_get_string(pInfo, "media");
    const char* sEncoding = gst_structure_get_string(pInfo, "encoding-name");
    const std::string sMediaText = sMedia ? sMedia : "?";
    if (sMediaText == "video") {
        if (VideoCodec(sEncoding)) {
            return TRUE;
        }
        pThis->Fallback(std::string("no GStreamer reception for video in ") + (sEncoding ? sEncoding : "?"));
        return FALSE;
    }
    if (sMediaText == "audio") {
        // The muxer waits for every track; sound that comes late would hold the picture back.
        pThis->Fallback(std::string("the stream carries sound (") + (sEncoding ? sEncoding : "?") + ")");
        return FALSE;
    }
    // Metadata and the like: libmpv would not show them either.
    return FALSE;
}

void TGstRtspSource::OnPadAdded(GstElement*, void* pPadArg, void* pSelf)
{
    auto* pThis = static_cast<TGstRtspSource*>(pSelf);
    auto* pPad = static_cast<GstPad*>(pPadArg);
    GstCaps* pCaps = gst_pad_get_current_caps(pPad);
    const char* sEncoding =
        pCaps ? gst_structure_get_string(gst_caps_get_structure(pCaps, 0), "encoding-name") : nullptr;
    const TCodec* pCodec = VideoCodec(sEncoding);
    if (pCaps) {
        gst_caps_unref(pCaps);
    }
    if (!pCodec) {
        return;
    }
    GstElement* pDepay = gst_element_factory_make(pCodec->sDepayloader, nullptr);
    GstElement* pParse = gst_element_factory_make(pCodec->sParser, nullptr);
    GstPad* pMuxPad = gst_element_request_pad_simple(pThis->m_pMux, "video_%u");
    bool bLinked = false;
    if (pDepay && pParse && pMuxPad) {
        gst_bin_add_many(GST_BIN(pThis->m_pPipeline), pDepay, pParse, nullptr);
        GstPad* pDepaySink = gst_element_get_static_pad(pDepay, "sink");
        GstPad* pParseSrc = gst_element_get_static_pad(pParse, "src");
        bLinked = gst_element_link(pDepay, pParse) && gst_pad_link(pParseSrc, pMuxPad) == GST_PAD_LINK_OK &&
            gst_element_sync_state_with_parent(pParse) && gst_element_sync_state_with_parent(pDepay) &&
            gst_pad_link(pPad, pDepaySink) == GST_PAD_LINK_OK;
        gst_object_unref(pDepaySink);
        gst_object_unref(pParseSrc);
    } else {
        for (GstElement* pElement : {pDepay, pParse}) {
            if (pElement) {
                gst_object_unref(pElement);
            }
        }
    }
    if (pMuxPad) {
        gst_object_unref(pMuxPad);
    }
    if (!bLinked) {
        pThis->Fallback(std::string("GStreamer could not set up ") + pCodec->sDepayloader + " and " + pCodec->sParser);
    }
}

int TGstRtspSource::OnNewSample(void* pSink, void* pSelf)
{
    auto* pThis = static_cast<TGstRtspSource*>(pSelf);
    GstSample* pSample = gst_app_sink_pull_sample(static_cast<GstAppSink*>(pSink));
    if (!pSample) {
        return GST_FLOW_EOS;
    }
    GstBuffer* pBuffer = gst_sample_get_buffer(pSample);
    GstMapInfo cMap;
    if (pBuffer && gst_buffer_map(pBuffer, &cMap, GST_MAP_READ)) {
        bool bFirst = false;
        {
            std::lock_guard<std::mutex> cGuard(pThis->m_cLock);
            pThis->m_sData.append(reinterpret_cast<const char*>(cMap.data), cMap.size);
            bFirst = !pThis->m_bReceived;
            pThis->m_bReceived = true;
        }
        gst_buffer_unmap(pBuffer, &cMap);
        pThis->m_cArrived.notify_all();
        if (bFirst) {
            pThis->Notify(TNotice::nkReceiving, {}, {});
        }
    }
    gst_sample_unref(pSample);
    return GST_FLOW_OK;
}

int TGstRtspSource::OnBusMessage(void*, void* pMessageArg, void* pSelf)
{
    auto* pThis = static_cast<TGstRtspSource*>(pSelf);
    auto* pMessage = static_cast<GstMessage*>(pMessageArg);
    switch (GST_MESSAGE_TYPE(pMessage)) {
    case GST_MESSAGE_ERROR: {
        GError* pError = nullptr;
        gst_message_parse_error(pMessage, &pError, nullptr);
        pThis->HandleError(pError);
        g_clear_error(&pError);
        break;
    }
    case GST_MESSAGE_EOS:
        pThis->Notify(TNotice::nkLog, {}, "rtsp: the server ended the stream");
        pThis->End(edEnded);
        break;
    default:
        break;
    }
    return GST_BUS_PASS;
}

void TGstRtspSource::HandleError(void* pErrorArg)
{
    auto* pError = static_cast<GError*>(pErrorArg);
    bool bReceived = false;
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        if (m_eEnd != edNone || m_bCancelled) {
            return; // the follow-up errors of the first one, or those of the teardown
        }
        bReceived = m_bReceived;
    }
    const std::string sMessage = pError && pError->message ? pError->message : "?";
    if (bReceived) {
        // A camera that goes away while it plays: the stream ends, and the player takes it from there.
        Notify(TNotice::nkLog, {}, "rtsp: the stream ended: " + sMessage);
        End(edEnded);
        return;
    }
    // The open failed: said in libavformat's words, so a refused login is recognised as one.
    std::string sPrefix = mpvname::kGstSourceLogPrefix;
    std::string sText;
    if (pError && pError->domain == GST_RESOURCE_ERROR && pError->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED) {
        sPrefix = mpvname::kFFmpegDemuxerLogPrefix;
        sText = "rtsp: method DESCRIBE failed: 401 Unauthorized";
    } else if (pError && pError->domain == GST_RESOURCE_ERROR && pError->code == GST_RESOURCE_ERROR_NOT_FOUND) {
        sText = "rtsp: method DESCRIBE failed: 404 Not Found";
    } else if (pError && pError->domain == GST_RESOURCE_ERROR &&
        (pError->code == GST_RESOURCE_ERROR_OPEN_READ_WRITE || pError->code == GST_RESOURCE_ERROR_OPEN_READ)) {
        sText = ConnectionFailure(m_sUrl);
    } else {
        sText = "rtsp: " + sMessage;
    }
    Notify(TNotice::nkLine, sPrefix, sText + "\n");
    Notify(TNotice::nkLine, mpvname::kDemuxerLogPrefix, std::string(mpvname::kOpenFailedLine) + "\n");
    End(edFailed);
}
