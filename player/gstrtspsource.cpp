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

// The elements that turn one encoding's RTP packets into whole frames for the muxer, and the one
// that gives a recording's frames their decoding times.
struct TCodec {
    const char* sEncoding;
    const char* sDepayloader;
    const char* sParser;
    const char* sTimestamper;
};

const TCodec kVideoCodecs[] = {
    {"H264", "rtph264depay", "h264parse", "h264timestamper"},
    {"H265", "rtph265depay", "h265parse", "h265timestamper"},
};

const char* const kPipelineElements[] = {
    "rtspsrc", "matroskamux", "appsink", "tee", "queue", "mp4mux", "qtmux", "filesink"};

// The formats a recording is made in by GStreamer, by the file name's extension (lower case).
struct TRecordFormat {
    const char* sExtension;
    const char* sMuxer;
};

const TRecordFormat kRecordFormats[] = {
    {".mp4", "mp4mux"},
    {".m4v", "mp4mux"},
    {".mov", "qtmux"},
    {".mkv", "matroskamux"},
};

const std::size_t kMostFramesSinceKey = 600;

// GStreamer hands what it calls back with to its threads, and joins them, under GLib's own locks,
// which the thread sanitizer does not see. A call from its threads runs inside one of these, on the
// hand-over count of what it uses: it acquires on entry what its owner released once it was set up,
// and releases on leaving what the owner acquires once the threads are joined, before it goes.
class TCallFromGStreamer {
public:
    explicit TCallFromGStreamer(std::atomic<unsigned>& nHandOffs) : m_nHandOffs(nHandOffs)
    {
        // A load, not an increment: the sanitizer checks an increment before it acquires.
        m_nHandOffs.load(std::memory_order_acquire);
    }
    ~TCallFromGStreamer() { m_nHandOffs.fetch_add(1, std::memory_order_release); }
    TCallFromGStreamer(const TCallFromGStreamer&) = delete;
    TCallFromGStreamer& operator=(const TCallFromGStreamer&) = delete;

private:
    std::atomic<unsigned>& m_nHandOffs;
};

void ClearFrames(std::vector<GstBuffer*>& yFrames)
{
    for (GstBuffer* pBuffer : yFrames) {
        gst_buffer_unref(pBuffer);
    }
    yFrames.clear();
}

// Names the bin of a recording, so the bus tells its failures from the stream's.
const char* const kBranchName = "recording";
const char* const kBranchKey = "zelto-branch";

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
        for (const char* sName : {cCodec.sDepayloader, cCodec.sParser, cCodec.sTimestamper}) {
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
            LoadElement(cCodec.sTimestamper);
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
    // them: cameras mostly carry their own. The frames keep the camera's own times, not ones bent
    // towards their arrival: those of B-frames, which arrive out of order, would come out wrong.
    g_object_set(pSrc, "location", sUrl.c_str(), "latency", 0u, "buffer-mode", 0, "tcp-timeout",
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

    m_nHandOffs.fetch_add(1, std::memory_order_release);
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
    {
        // A camera gone while it is recorded still leaves a complete file.
        std::lock_guard<std::recursive_mutex> cGuard(m_cRecordLock);
        m_sRecordFile.clear();
        EndBranch();
    }
    // Waits for GStreamer's threads, which call back into this object, to end.
    gst_element_set_state(m_pPipeline, GST_STATE_NULL);
    m_nHandOffs.load(std::memory_order_acquire);
    ClearFrames(m_yFramesSinceKey);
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

class TGstRtspSource::TCallback {
public:
    explicit TCallback(void* pSelf) : m_cSource(*static_cast<TGstRtspSource*>(pSelf)), m_cHandOff(m_cSource.m_nHandOffs)
    {
    }

    TGstRtspSource& m_cSource;

private:
    const TCallFromGStreamer m_cHandOff;
};

// Before SETUP: only streams whose every track this pipeline can hand on are taken.
int TGstRtspSource::OnSelectStream(GstElement*, unsigned nIndex, void* pCaps, void* pSelf)
{
    const TCallback cCall(pSelf);
    TGstRtspSource* pThis = &cCall.m_cSource;
    const GstStructure* pInfo = gst_caps_get_structure(static_cast<GstCaps*>(pCaps), 0);
    const char* sMedia = gst_structure_get_string(pInfo, "media");
    const char* sEncoding = gst_structure_get_string(pInfo, "encoding-name");
    const std::string sMediaText = sMedia ? sMedia : "?";
    if (sMediaText == "video") {
        {
            // The same index again when rtspsrc sets the stream up anew (another transport).
            std::lock_guard<std::mutex> cGuard(pThis->m_cTrackLock);
            if (pThis->m_nVideoTrack < 0) {
                pThis->m_nVideoTrack = static_cast<int>(nIndex);
            } else if (pThis->m_nVideoTrack != static_cast<int>(nIndex)) {
                return FALSE;
            }
        }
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
    const TCallback cCall(pSelf);
    TGstRtspSource* pThis = &cCall.m_cSource;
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
    std::lock_guard<std::mutex> cTrackGuard(pThis->m_cTrackLock);
    if (pThis->m_bVideoLinked) {
        return;
    }
    GstElement* pDepay = gst_element_factory_make(pCodec->sDepayloader, nullptr);
    GstElement* pParse = gst_element_factory_make(pCodec->sParser, nullptr);
    // The picture's branch is the tee's first: it gets each frame before a recording does.
    GstElement* pTee = gst_element_factory_make("tee", nullptr);
    GstPad* pMuxPad = gst_element_request_pad_simple(pThis->m_pMux, "video_%u");
    bool bLinked = false;
    if (pDepay && pParse && pTee && pMuxPad) {
        g_object_set(pTee, "allow-not-linked", TRUE, nullptr);
        gst_bin_add_many(GST_BIN(pThis->m_pPipeline), pDepay, pParse, pTee, nullptr);
        GstPad* pDepaySink = gst_element_get_static_pad(pDepay, "sink");
        GstPad* pTeeSrc = gst_element_request_pad_simple(pTee, "src_%u");
        bLinked = gst_element_link_many(pDepay, pParse, pTee, nullptr) &&
            gst_pad_link(pTeeSrc, pMuxPad) == GST_PAD_LINK_OK && gst_element_sync_state_with_parent(pTee) &&
            gst_element_sync_state_with_parent(pParse) && gst_element_sync_state_with_parent(pDepay) &&
            gst_pad_link(pPad, pDepaySink) == GST_PAD_LINK_OK;
        gst_object_unref(pDepaySink);
        gst_object_unref(pTeeSrc);
    } else {
        for (GstElement* pElement : {pDepay, pParse, pTee}) {
            if (pElement) {
                gst_object_unref(pElement);
            }
        }
    }
    if (pMuxPad) {
        gst_object_unref(pMuxPad);
    }
    if (bLinked) {
        pThis->m_bVideoLinked = true;
        std::lock_guard<std::recursive_mutex> cGuard(pThis->m_cRecordLock);
        if (!pThis->m_pTee) {
            pThis->m_pTee = pTee;
            GstPad* pTeeSink = gst_element_get_static_pad(pTee, "sink");
            gst_pad_add_probe(
                pTeeSink, GST_PAD_PROBE_TYPE_BUFFER,
                [](GstPad*, GstPadProbeInfo* pInfo, gpointer pData) {
                    const TCallback cCall(pData);
                    auto& yFrames = cCall.m_cSource.m_yFramesSinceKey;
                    GstBuffer* pBuffer = GST_PAD_PROBE_INFO_BUFFER(pInfo);
                    // A camera without key frames for minutes costs no more than this.
                    if (!GST_BUFFER_FLAG_IS_SET(pBuffer, GST_BUFFER_FLAG_DELTA_UNIT) ||
                        yFrames.size() >= kMostFramesSinceKey) {
                        ClearFrames(yFrames);
                    }
                    if (!yFrames.empty() || !GST_BUFFER_FLAG_IS_SET(pBuffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
                        yFrames.push_back(gst_buffer_ref(pBuffer));
                    }
                    return GST_PAD_PROBE_OK;
                },
                pThis, nullptr);
            gst_object_unref(pTeeSink);
            pThis->m_sTimestamper = pCodec->sTimestamper;
            if (!pThis->m_sRecordFile.empty()) {
                pThis->StartBranch();
            }
        }
    }
    if (!bLinked) {
        pThis->Fallback(std::string("GStreamer could not set up ") + pCodec->sDepayloader + " and " + pCodec->sParser);
    }
}

int TGstRtspSource::OnNewSample(void* pSink, void* pSelf)
{
    const TCallback cCall(pSelf);
    TGstRtspSource* pThis = &cCall.m_cSource;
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
    const TCallback cCall(pSelf);
    TGstRtspSource* pThis = &cCall.m_cSource;
    auto* pMessage = static_cast<GstMessage*>(pMessageArg);
    switch (GST_MESSAGE_TYPE(pMessage)) {
    case GST_MESSAGE_ERROR: {
        if (pThis->BranchFailed(pMessage)) {
            break;
        }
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

// ---------------------------------------------------------------------------
// Recording: tee ! queue ! <codec>timestamper ! <muxer> ! filesink, one bin per file.

struct TGstRtspSource::TBranch {
    GstElement* pBin = nullptr;
    GstPad* pTeePad = nullptr; // the tee's pad it hangs on
    GstPad* pEntry = nullptr;  // its own sink pad
    const std::vector<GstBuffer*>* pFramesSinceKey = nullptr;
    std::atomic<bool> bKeySeen{false};
    std::atomic<bool> bFailed{false};
    std::atomic<int> nWritten{0};       // buffers that reached the file's sink
    std::atomic<unsigned> nHandOffs{0}; // its probes' calls (TCallFromGStreamer)
    std::mutex cLock;
    std::condition_variable cChanged;
    bool bUnlinked = false;
    bool bEnded = false; // the end of stream reached the file: it is complete
};

const char* TGstRtspSource::Muxer(const std::string& sFile)
{
    const std::size_t nDot = sFile.find_last_of("./");
    if (nDot == std::string::npos || sFile[nDot] != '.') {
        return nullptr;
    }
    std::string sExtension = sFile.substr(nDot);
    for (char& c : sExtension) {
        c = static_cast<char>(g_ascii_tolower(c));
    }
    for (const TRecordFormat& cFormat : kRecordFormats) {
        if (sExtension == cFormat.sExtension) {
            return cFormat.sMuxer;
        }
    }
    return nullptr;
}

void TGstRtspSource::Record(const std::string& sFile, std::uint64_t nChoice)
{
    std::lock_guard<std::recursive_mutex> cGuard(m_cRecordLock);
    if (nChoice < m_nRecordChoice || (sFile == m_sRecordFile && m_cBranch)) {
        return;
    }
    m_nRecordChoice = nChoice;
    EndBranch();
    m_sRecordFile = Muxer(sFile) ? sFile : std::string();
    bool bLive = false;
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        bLive = m_eEnd == edNone && !m_bCancelled;
    }
    // A stream that has ended starts no file: the one it is replaced by makes it.
    if (m_pTee && !m_sRecordFile.empty() && bLive) {
        StartBranch();
    }
}

void TGstRtspSource::StartBranch()
{
    const char* sMuxer = Muxer(m_sRecordFile);
    auto cBranch = std::make_unique<TBranch>();
    GstElement* pBin = gst_bin_new(kBranchName);
    GstElement* pQueue = gst_element_factory_make("queue", nullptr);
    GstElement* pStamper = gst_element_factory_make(m_sTimestamper, nullptr);
    GstElement* pMux = sMuxer ? gst_element_factory_make(sMuxer, nullptr) : nullptr;
    GstElement* pSink = gst_element_factory_make("filesink", nullptr);
    if (!pQueue || !pStamper || !pMux || !pSink) {
        for (GstElement* pElement : {pQueue, pStamper, pMux, pSink}) {
            if (pElement) {
                gst_object_unref(pElement);
            }
        }
        gst_object_unref(pBin);
        Notify(TNotice::nkLog, {}, "rtsp: GStreamer lacks what a recording into " + m_sRecordFile + " needs");
        RecordFailed(mpvname::kRecordOpenFailedLine, true);
        m_sRecordFile.clear();
        return;
    }
    // A slow disk costs the recording frames, never the picture.
    g_object_set(pQueue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
        static_cast<guint64>(5 * GST_SECOND), "leaky", 2, nullptr);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pMux), "offset-to-zero")) {
        g_object_set(pMux, "offset-to-zero", TRUE, nullptr);
    }
    // Unbuffered, so a disk that takes nothing fails at the header, as libmpv's recorder would tell.
    g_object_set(pSink, "location", m_sRecordFile.c_str(), "sync", FALSE, "async", FALSE, "buffer-mode", 2, nullptr);
    gst_bin_add_many(GST_BIN(pBin), pQueue, pStamper, pMux, pSink, nullptr);
    gst_element_link_many(pQueue, pStamper, pMux, pSink, nullptr);
    GstPad* pQueueSink = gst_element_get_static_pad(pQueue, "sink");
    cBranch->pEntry = gst_ghost_pad_new("sink", pQueueSink);
    gst_object_unref(pQueueSink);
    gst_element_add_pad(pBin, cBranch->pEntry);
    cBranch->pBin = pBin;
    cBranch->pFramesSinceKey = &m_yFramesSinceKey;
    g_object_set_data(G_OBJECT(pBin), kBranchKey, cBranch.get());

    GstPad* pSinkPad = gst_element_get_static_pad(pSink, "sink");
    gst_pad_add_probe(
        pSinkPad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        [](GstPad*, GstPadProbeInfo* pInfo, gpointer pData) {
            auto* pBranch = static_cast<TBranch*>(pData);
            const TCallFromGStreamer cCall(pBranch->nHandOffs);
            if (GST_PAD_PROBE_INFO_TYPE(pInfo) & GST_PAD_PROBE_TYPE_BUFFER) {
                ++pBranch->nWritten;
            } else if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(pInfo)) == GST_EVENT_EOS) {
                std::lock_guard<std::mutex> cGuard(pBranch->cLock);
                pBranch->bEnded = true;
                pBranch->cChanged.notify_all();
            }
            return GST_PAD_PROBE_OK;
        },
        cBranch.get(), nullptr);
    gst_object_unref(pSinkPad);

    // The tee calls the probe below as soon as it has the pad, linked or not.
    cBranch->nHandOffs.fetch_add(1, std::memory_order_release);
    gst_bin_add(GST_BIN(m_pPipeline), pBin);
    cBranch->pTeePad = gst_element_request_pad_simple(m_pTee, "src_%u");
    gst_pad_add_probe(
        cBranch->pTeePad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* pInfo, gpointer pData) {
            auto* pBranch = static_cast<TBranch*>(pData);
            const TCallFromGStreamer cCall(pBranch->nHandOffs);
            if (pBranch->bFailed.load()) {
                return GST_PAD_PROBE_DROP;
            }
            if (!pBranch->bKeySeen.load()) {
                // The frames before this one since the key frame, this one last among them.
                const std::vector<GstBuffer*>& yFrames = *pBranch->pFramesSinceKey;
                if (yFrames.empty() ||
                    (yFrames.size() == 1 &&
                        GST_BUFFER_FLAG_IS_SET(GST_PAD_PROBE_INFO_BUFFER(pInfo), GST_BUFFER_FLAG_DELTA_UNIT))) {
                    return GST_PAD_PROBE_DROP;
                }
                for (std::size_t i = 0; i + 1 < yFrames.size(); ++i) {
                    gst_pad_chain(pBranch->pEntry, gst_buffer_ref(yFrames[i]));
                }
                pBranch->bKeySeen.store(true);
            }
            return GST_PAD_PROBE_OK;
        },
        cBranch.get(), nullptr);
    m_cBranch = std::move(cBranch);
    // A file that cannot be made fails here, on the bus, before the first frame.
    if (gst_element_sync_state_with_parent(pBin)) {
        gst_pad_link(m_cBranch->pTeePad, m_cBranch->pEntry);
    } else if (!m_cBranch->bFailed.load()) {
        m_cBranch->bFailed.store(true);
        RecordFailed(mpvname::kRecordOpenFailedLine, true);
    }
}

void TGstRtspSource::EndBranch()
{
    std::unique_ptr<TBranch> cBranch = std::move(m_cBranch);
    if (!cBranch) {
        return;
    }
    using namespace std::chrono_literals;
    if (gst_pad_is_linked(cBranch->pTeePad)) {
        // Let go of the tee between two frames, then let the muxer finish the file.
        gst_pad_add_probe(
            cBranch->pTeePad, GST_PAD_PROBE_TYPE_IDLE,
            [](GstPad* pPad, GstPadProbeInfo*, gpointer pData) {
                auto* pBranch = static_cast<TBranch*>(pData);
                // Acquires only: the lock below orders the rest, and the branch may go once it is let go.
                pBranch->nHandOffs.load(std::memory_order_acquire);
                gst_pad_unlink(pPad, pBranch->pEntry);
                std::lock_guard<std::mutex> cGuard(pBranch->cLock);
                pBranch->bUnlinked = true;
                pBranch->cChanged.notify_all();
                return GST_PAD_PROBE_REMOVE;
            },
            cBranch.get(), nullptr);
        std::unique_lock<std::mutex> cGuard(cBranch->cLock);
        // A file that got no frame is left as it is, empty.
        if (cBranch->cChanged.wait_for(cGuard, 2s, [&] { return cBranch->bUnlinked; }) && !cBranch->bFailed.load() &&
            cBranch->bKeySeen.load()) {
            cGuard.unlock();
            gst_pad_send_event(cBranch->pEntry, gst_event_new_eos());
            cGuard.lock();
            cBranch->cChanged.wait_for(cGuard, 5s, [&] { return cBranch->bEnded || cBranch->bFailed.load(); });
        }
    }
    gst_element_set_state(cBranch->pBin, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(m_pPipeline), cBranch->pBin);
    gst_element_release_request_pad(m_pTee, cBranch->pTeePad);
    gst_object_unref(cBranch->pTeePad);
    // Its probes have run their last: the bin is down and the tee lets go of the pad only between two frames.
    cBranch->nHandOffs.load(std::memory_order_acquire);
}

bool TGstRtspSource::BranchFailed(GstMessage* pMessage)
{
    TBranch* pBranch = nullptr;
    GstObject* pObject = GST_MESSAGE_SRC(pMessage) ? GST_OBJECT(gst_object_ref(GST_MESSAGE_SRC(pMessage))) : nullptr;
    while (pObject && !pBranch) {
        pBranch = static_cast<TBranch*>(g_object_get_data(G_OBJECT(pObject), kBranchKey));
        GstObject* pParent = gst_object_get_parent(pObject);
        gst_object_unref(pObject);
        pObject = pParent;
    }
    if (pObject) {
        gst_object_unref(pObject);
    }
    if (!pBranch) {
        return false;
    }
    if (pBranch->bFailed.exchange(true)) {
        return true;
    }
    GError* pError = nullptr;
    gst_message_parse_error(pMessage, &pError, nullptr);
    Notify(TNotice::nkLog, {}, std::string("rtsp: the recording failed: ") + (pError ? pError->message : "?"));
    // In libmpv's recorder's words, which the program knows.
    const bool bOpen = pError && pError->domain == GST_RESOURCE_ERROR &&
        (pError->code == GST_RESOURCE_ERROR_OPEN_WRITE || pError->code == GST_RESOURCE_ERROR_OPEN_READ_WRITE ||
            pError->code == GST_RESOURCE_ERROR_NOT_FOUND || pError->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED);
    g_clear_error(&pError);
    if (bOpen) {
        RecordFailed(mpvname::kRecordOpenFailedLine, true);
    } else if (pBranch->nWritten.load() <= 1) {
        RecordFailed(mpvname::kRecordHeaderFailedLine, true);
    } else {
        RecordFailed(mpvname::kRecordPacketFailedLine, false); // libmpv's last word on a write that failed
    }
    {
        // Whoever waits for the file's end waits no more.
        std::lock_guard<std::mutex> cGuard(pBranch->cLock);
        pBranch->cChanged.notify_all();
    }
    return true;
}

void TGstRtspSource::RecordFailed(const char* sReason, bool bDisabled)
{
    Notify(TNotice::nkLine, mpvname::kRecorderLogPrefix, std::string(sReason) + "\n");
    if (bDisabled) {
        Notify(TNotice::nkLine, mpvname::kPlayerLogPrefix, std::string(mpvname::kRecordDisabledLine) + "\n");
    }
    Notify(TNotice::nkRecordFailed, {}, {});
}
