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
#include "player/rtsplogin.h"
#include "player/rtsptransport.h"

namespace {

// What reception makes of one RTP encoding: the elements that turn its packets into whole frames,
// what those become for libmpv's Matroska stream, and what a recording needs of them.
struct TCodec {
    const char* sEncoding; // RTP's name
    bool bVideo;
    const char* sDepayloader;
    const char* sParser;      // nullptr: the depayloader's frames go on as they are
    const char* sLiveCaps;    // what libmpv is handed; nullptr: as it comes
    const char* sLiveDecoder; // nullptr: libmpv decodes it; else what it becomes first (G.711 to PCM)
    const char* sMatroskaId;
    const char* sTimestamper; // the decoding times of a recording's pictures; nullptr: none needed
    const char* sDecoder;     // sound: what decodes it for a container that cannot hold it
};

const TCodec kCodecs[] = {
    {"H264", true, "rtph264depay", "h264parse", "video/x-h264,stream-format=avc,alignment=au", nullptr,
        "V_MPEG4/ISO/AVC", "h264timestamper", nullptr},
    {"H265", true, "rtph265depay", "h265parse", "video/x-h265,stream-format=hvc1,alignment=au", nullptr,
        "V_MPEGH/ISO/HEVC", "h265timestamper", nullptr},
    {"JPEG", true, "rtpjpegdepay", nullptr, nullptr, nullptr, "V_MJPEG", nullptr, nullptr},
    {"PCMA", false, "rtppcmadepay", nullptr, "audio/x-raw,format=S16LE", "alawdec", "A_PCM/INT/LIT", nullptr,
        "alawdec"},
    {"PCMU", false, "rtppcmudepay", nullptr, "audio/x-raw,format=S16LE", "mulawdec", "A_PCM/INT/LIT", nullptr,
        "mulawdec"},
    {"MPEG4-GENERIC", false, "rtpmp4gdepay", "aacparse", nullptr, nullptr, "A_AAC", nullptr, "avdec_aac"},
    {"MP4A-LATM", false, "rtpmp4adepay", "aacparse", nullptr, nullptr, "A_AAC", nullptr, "avdec_aac"},
    {"OPUS", false, "rtpopusdepay", nullptr, nullptr, nullptr, "A_OPUS", nullptr, "opusdec"},
};

// What H.264 reception cannot do without; the other codecs' elements are asked for by their streams.
const char* const kH264Elements[] = {"rtph264depay", "h264parse", "h264timestamper"};

// Sound a container cannot hold as it comes is recorded as AAC, by the first of these there is.
const char* const kSoundEncoders[] = {"avenc_aac", "voaacenc"};
const char* const kSoundConverters[] = {"audioconvert", "audioresample"};

const char* const kPipelineElements[] = {
    "rtspsrc", "appsink", "tee", "queue", "matroskamux", "mp4mux", "qtmux", "filesink"};

// The formats a recording is made in by GStreamer, by the file name's extension (lower case).
struct TRecordFormat {
    // With its dot and in lower case, because Muxer compares it with the lowered end of the name,
    // dot included.
    const char* sExtension;
    const char* sMuxer;
};

// Each muxer named here also belongs in kPipelineElements, or Missing and Prepare pass it over.
const TRecordFormat kRecordFormats[] = {
    {".mp4", "mp4mux"},
    {".m4v", "mp4mux"},
    {".mov", "qtmux"},
    {".mkv", "matroskamux"},
};

// Bounds the memory m_yFramesSinceKey can hold: at 25 frames a second, 600 frames are 24 seconds
// of video.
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

const guint kFragmentMs = 1000;

// The muxer of a picture the one for its file name does not take.
const char* const kWiderMuxer = "qtmux";

// Each entry owns one reference to its buffer, taken when it was stored, so the references have to
// go before the pointers do.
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
// Set on the pipeline once a track of the stream is taken, so a failure to set up no track at all
// is told from a refused transport.
const char* const kStreamTakenKey = "zelto-stream-taken";

const TCodec* CodecOf(const char* sMedia, const char* sEncoding)
{
    const bool bVideo = sMedia && std::strcmp(sMedia, "video") == 0;
    for (const TCodec& cCodec : kCodecs) {
        if (sEncoding && cCodec.bVideo == bVideo && g_ascii_strcasecmp(sEncoding, cCodec.sEncoding) == 0) {
            return &cCodec;
        }
    }
    return nullptr;
}

std::string FromHex(const char* sHex)
{
    std::string sBytes;
    for (std::size_t i = 0; sHex && g_ascii_isxdigit(sHex[i]) && g_ascii_isxdigit(sHex[i + 1]); i += 2) {
        sBytes.push_back(static_cast<char>(g_ascii_xdigit_value(sHex[i]) * 16 + g_ascii_xdigit_value(sHex[i + 1])));
    }
    return sBytes;
}

// The AAC decoder's configuration in a LATM stream's description: the StreamMuxConfig's
// AudioSpecificConfig, which begins at its 16th bit (version 0, one program, one layer); its usual
// two bytes are taken.
std::string LatmAudioConfig(const std::string& sMuxConfig)
{
    if (sMuxConfig.size() < 4 || (static_cast<unsigned char>(sMuxConfig[0]) & 0x80) != 0) {
        return {};
    }
    std::uint32_t nBits = 0;
    for (int i = 0; i < 4; ++i) {
        nBits = (nBits << 8) | static_cast<unsigned char>(sMuxConfig[static_cast<std::size_t>(i)]);
    }
    const auto nConfig = static_cast<std::uint16_t>(nBits >> (32 - 15 - 16));
    return {static_cast<char>(nConfig >> 8), static_cast<char>(nConfig & 0xFF)};
}

// Opus's identification header, which Matroska carries as the track's configuration.
std::string OpusHead(int nChannels, int nSampleRate)
{
    std::string sHead = "OpusHead";
    sHead.push_back(1); // version
    sHead.push_back(static_cast<char>(nChannels));
    sHead.append(2, '\0'); // no samples to skip
    for (int i = 0; i < 4; ++i) {
        sHead.push_back(static_cast<char>((static_cast<std::uint32_t>(nSampleRate) >> (8 * i)) & 0xFF));
    }
    sHead.append(2, '\0'); // no gain
    sHead.push_back(0);    // mono or stereo, no mapping table
    return sHead;
}

// Asks GStreamer's registry for the factory, without creating an element. The factory found comes
// with a reference that has to be given back.
bool HasElement(const char* sName)
{
    GstElementFactory* pFactory = gst_element_factory_find(sName);
    if (!pFactory) {
        return false;
    }
    gst_object_unref(pFactory);
    return true;
}

// True when GStreamer is initialised; sWhy is overwritten either way, with an empty text on
// success.
bool GstReady(std::string& sWhy)
{
    // A function-local static is initialised once, even with several threads here: the others wait
    // for the first. A failure is therefore kept for the life of the process and not tried again.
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

// Loading returns a reference of its own to the loaded feature, besides the one to the factory
// found, so two are released. An element that is not installed is passed over silently.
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
    // The address is taken apart to learn host and port; if that fails, or there is no host, the
    // reason has to do with the address as a whole.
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

    // A plain TCP connection is tried once more just to learn the cause, which GStreamer's
    // resource error does not tell apart. This blocks the calling thread, so the time-out is kept
    // short.
    GSocketClient* pClient = g_socket_client_new();
    g_socket_client_set_timeout(pClient, 2);
    GError* pError = nullptr;
    GSocketConnection* pConn =
        g_socket_client_connect_to_host(pClient, sHost.c_str(), static_cast<guint16>(nPort), nullptr, &pError);
    g_object_unref(pClient);
    std::string sText;
    // The port answers, so the failure came later than the TCP connection.
    if (pConn) {
        g_object_unref(pConn);
        sText = "rtsp: the server at " + sTarget + " took the connection but no stream started";
    } else if (pError && pError->domain == G_RESOLVER_ERROR) {
        sText = "Failed to resolve hostname " + sHost + ": Name or service not known";
    } else {
        const char* sCause = "Connection failed";
        // Error codes have a meaning only within their domain, so the domain is checked before the
        // switch; any other error keeps the general wording.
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

// rtspsrc's "protocols" (GstRTSPLowerTrans: UDP 1, multicast 2, TCP 4) for one open of sUrl.
guint RtspSrcProtocols(const std::string& sUrl)
{
    switch (TRtspTransport::ChoiceFor(sUrl)) {
    case TRtspTransport::EChoice::Tcp:
        return 4;
    case TRtspTransport::EChoice::Udp:
        return 1;
    case TRtspTransport::EChoice::Multicast:
        return 2;
    case TRtspTransport::EChoice::Every:
        break;
    }
    return 1 | 2 | 4;
}

} // namespace

struct TGstRtspSource::TTrackPlan {
    // Released once its track is set up, acquired by its appsink's calls before they read it.
    std::atomic<bool> bSetUp{false};
    TGstRtspSource* pSource = nullptr;
    const TCodec* pCodec = nullptr;
    int nTrack = 0;               // in the Matroska stream
    TLiveMatroska::TTrack cTrack; // the picture's is completed from its first key frame's caps
};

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
    for (const char* sName : kH264Elements) {
        if (!HasElement(sName)) {
            return std::string("the GStreamer element ") + sName + " is not installed";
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
        for (const TCodec& cCodec : kCodecs) {
            for (const char* sName : {cCodec.sDepayloader, cCodec.sParser, cCodec.sLiveDecoder, cCodec.sTimestamper}) {
                if (sName) {
                    LoadElement(sName);
                }
            }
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
    if (!pSrc) {
        Fallback("GStreamer lacks rtspsrc");
        return;
    }
    // No jitter delay: each frame goes on as soon as its packets are in. Within the same time as
    // libavformat's, a silent server ends the stream. Certificates are taken as libavformat takes
    // them: cameras mostly carry their own. The frames keep the camera's own times, not ones bent
    // towards their arrival: those of B-frames, which arrive out of order, would come out wrong.
    g_object_set(pSrc, "location", sUrl.c_str(), "latency", 0u, "buffer-mode", 0, "tcp-timeout",
        static_cast<guint64>(TLiveProfile::kConnectTimeoutSeconds) * G_USEC_PER_SEC, "tls-validation-flags",
        G_TLS_CERTIFICATE_NO_FLAGS, nullptr);
    g_object_set(pSrc, "protocols", RtspSrcProtocols(sUrl), nullptr);
    gst_bin_add(GST_BIN(m_pPipeline), pSrc);

    TRtspLogin::SendWhereGStreamerCannot(pSrc, sUrl);
    g_signal_connect(pSrc, "select-stream", G_CALLBACK(OnSelectStream), this);
    g_signal_connect(pSrc, "pad-added", G_CALLBACK(OnPadAdded), this);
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

// Bytes already received are delivered before the end of the stream is reported, whereas Cancel
// takes effect at once, whatever is left. A source in edFallback is not treated as ended: the call
// goes on waiting for Cancel.
std::int64_t TGstRtspSource::Read(char* pBuf, std::uint64_t nBytes)
{
    using namespace std::chrono;
    std::unique_lock<std::mutex> cGuard(m_cLock);
    // A server that goes silent ends the stream as libavformat's socket time-out would.
    const auto cSilence = seconds(TLiveProfile::kConnectTimeoutSeconds);
    // The time limit applies to silence after the first data. Until then each wake-up sets the
    // deadline anew, so a slow connection is not ended here but by rtspsrc's own time-out.
    auto cDeadline = steady_clock::now() + cSilence;
    while (m_nRead == m_sData.size() && !m_bCancelled && m_eEnd != edEnded && m_eEnd != edFailed) {
        if (m_cArrived.wait_until(cGuard, cDeadline) == std::cv_status::timeout && m_bReceived && m_eEnd == edNone) {
            // Set before the lock is released, so an error that comes during the notice finds the
            // stream already ended and is not reported a second time.
            m_eEnd = edEnded;
            // The receiver of the notice may call Cancel, which takes the same lock.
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
    // The loop was left with nothing to hand out: 0 tells the reader of a regular end, -1 of a
    // failure.
    if (m_nRead == m_sData.size()) {
        return m_eEnd == edEnded ? 0 : -1;
    }
    // With 1000 bytes waiting and room for 400, three calls return 400, 400 and 200, and m_nRead
    // goes to 400, to 800 and back to 0.
    const std::size_t nCount = std::min<std::size_t>(nBytes, m_sData.size() - m_nRead);
    std::memcpy(pBuf, m_sData.data() + m_nRead, nCount);
    m_nRead += nCount;
    // The string is emptied when all of it has been read, which spares moving the rest forward
    // after each call.
    if (m_nRead == m_sData.size()) {
        m_sData.clear();
        m_nRead = 0;
    }
    return static_cast<std::int64_t>(nCount);
}

void TGstRtspSource::Cancel()
{
    {
        // Set under the lock so that a Read between its check and its wait cannot miss the
        // wake-up. The flag is not reset: a cancelled source stays cancelled.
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
    // A player that reads none of its tracks (a hidden tab's without sound) would never reach the end.
    if (eEnd == edEnded) {
        Notify(TNotice::nkEnded, {}, {});
    }
}

// Runs the receiver in the calling thread. No caller holds m_cLock here, and that has to stay so,
// since the receiver may call Cancel; m_cRecordLock, however, can be held while a recording
// starts.
void TGstRtspSource::Notify(TNotice::EKind eKind, const std::string& sPrefix, const std::string& sText)
{
    if (m_fnNotify) {
        m_fnNotify(TNotice{eKind, sPrefix, sText});
    }
}

// Tells the player once at most: a second reason, or one that comes after Cancel or another end,
// is dropped.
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

namespace {

int IntField(const GstStructure* pInfo, const char* sName, int nDefault)
{
    int nValue = 0;
    if (gst_structure_get_int(pInfo, sName, &nValue) && nValue > 0) {
        return nValue;
    }
    const char* sValue = gst_structure_get_string(pInfo, sName);
    return sValue && std::atoi(sValue) > 0 ? std::atoi(sValue) : nDefault;
}

// The Matroska track of a sound stream as its description gives it; false when it lacks what the
// decoder needs.
bool SoundTrack(const TCodec& cCodec, const GstStructure* pInfo, TLiveMatroska::TTrack& cTrack)
{
    cTrack.bVideo = false;
    cTrack.sCodecId = cCodec.sMatroskaId;
    cTrack.nSampleRate = IntField(pInfo, "clock-rate", 8000);
    cTrack.nChannels = IntField(pInfo, "encoding-params", 1);
    const std::string sEncoding = cCodec.sEncoding;
    if (cCodec.sLiveDecoder) {
        cTrack.nBitDepth = 16;
    } else if (sEncoding == "MPEG4-GENERIC") {
        cTrack.sCodecPrivate = FromHex(gst_structure_get_string(pInfo, "config"));
    } else if (sEncoding == "MP4A-LATM") {
        cTrack.sCodecPrivate = LatmAudioConfig(FromHex(gst_structure_get_string(pInfo, "config")));
    } else if (sEncoding == "OPUS") {
        // Opus is always described as 48 kHz stereo; a mono stream decodes as stereo.
        cTrack.nSampleRate = 48000;
        cTrack.nChannels = 2;
        cTrack.sCodecPrivate = OpusHead(cTrack.nChannels, cTrack.nSampleRate);
    }
    return cCodec.sLiveDecoder || !cTrack.sCodecPrivate.empty();
}

// The first element of cCodec's that is not installed; nullptr when none is missing.
const char* MissingElement(const TCodec& cCodec)
{
    for (const char* sName : {cCodec.sDepayloader, cCodec.sParser, cCodec.sLiveDecoder, cCodec.sTimestamper}) {
        if (sName && !HasElement(sName)) {
            return sName;
        }
    }
    return nullptr;
}

} // namespace

class TGstRtspSource::TCallback {
public:
    explicit TCallback(void* pSelf) : m_cSource(*static_cast<TGstRtspSource*>(pSelf)), m_cHandOff(m_cSource.m_nHandOffs)
    {
    }

    TGstRtspSource& m_cSource;

private:
    const TCallFromGStreamer m_cHandOff;
};

// Before SETUP: the first picture and the first sound of the description are taken, when this
// pipeline can hand them on; further ones are left out. A stream whose picture or sound it cannot
// receive is left to libmpv, which may.
int TGstRtspSource::OnSelectStream(GstElement*, unsigned, void* pCaps, void* pSelf)
{
    const TCallback cCall(pSelf);
    TGstRtspSource* pThis = &cCall.m_cSource;
    const GstStructure* pInfo = gst_caps_get_structure(static_cast<GstCaps*>(pCaps), 0);
    const char* sMedia = gst_structure_get_string(pInfo, "media");
    const char* sEncoding = gst_structure_get_string(pInfo, "encoding-name");
    const std::string sMediaText = sMedia ? sMedia : "?";
    const std::string sEncodingText = sEncoding ? sEncoding : "?";
    if (sMediaText != "video" && sMediaText != "audio") {
        return FALSE; // metadata and the like: libmpv would not show them either
    }
    const bool bVideo = sMediaText == "video";
    std::lock_guard<std::mutex> cGuard(pThis->m_cPadLock);
    std::unique_ptr<TTrackPlan>& cPlan = bVideo ? pThis->m_cVideo : pThis->m_cAudio;
    if (cPlan) {
        return FALSE;
    }
    const TCodec* pCodec = CodecOf(sMedia, sEncoding);
    if (!pCodec) {
        pThis->Fallback(
            std::string("no GStreamer reception for ") + (bVideo ? "video" : "sound") + " in " + sEncodingText);
        return FALSE;
    }
    if (const char* sMissing = MissingElement(*pCodec)) {
        pThis->Fallback(std::string("the GStreamer element ") + sMissing + " is not installed");
        return FALSE;
    }
    auto cNew = std::make_unique<TTrackPlan>();
    cNew->pSource = pThis;
    cNew->pCodec = pCodec;
    cNew->nTrack = bVideo ? 1 : 2;
    cNew->cTrack.sCodecId = pCodec->sMatroskaId;
    if (!bVideo && !SoundTrack(*pCodec, pInfo, cNew->cTrack)) {
        pThis->Fallback("the description lacks the configuration of its sound (" + sEncodingText + ")");
        return FALSE;
    }
    cPlan = std::move(cNew);
    g_object_set_data(G_OBJECT(pThis->m_pPipeline), kStreamTakenKey, pThis);
    return TRUE;
}

void TGstRtspSource::OnPadAdded(GstElement*, void* pPadArg, void* pSelf)
{
    const TCallback cCall(pSelf);
    TGstRtspSource* pThis = &cCall.m_cSource;
    auto* pPad = static_cast<GstPad*>(pPadArg);
    GstCaps* pCaps = gst_pad_get_current_caps(pPad);
    const GstStructure* pInfo = pCaps ? gst_caps_get_structure(pCaps, 0) : nullptr;
    const char* sMedia = pInfo ? gst_structure_get_string(pInfo, "media") : nullptr;
    const char* sEncoding = pInfo ? gst_structure_get_string(pInfo, "encoding-name") : nullptr;
    const TCodec* pCodec = CodecOf(sMedia, sEncoding);
    if (pCaps) {
        gst_caps_unref(pCaps);
    }
    std::lock_guard<std::mutex> cGuard(pThis->m_cPadLock);
    TTrackPlan* pPlan = pCodec && pCodec->bVideo ? pThis->m_cVideo.get() : pThis->m_cAudio.get();
    if (!pCodec || !pPlan || pPlan->pCodec != pCodec) {
        return;
    }
    if (!pThis->SetUpTrack(*pPlan, pPad)) {
        pThis->Fallback(std::string("GStreamer could not set up ") + pCodec->sDepayloader);
    }
}

bool TGstRtspSource::SetUpTrack(TTrackPlan& cPlan, GstPad* pPad)
{
    const TCodec& cCodec = *cPlan.pCodec;
    std::vector<GstElement*> yChain;
    bool bMade = true;
    for (const char* sName : {cCodec.sDepayloader, cCodec.sParser, "tee", cCodec.sLiveDecoder, "appsink"}) {
        if (sName) {
            GstElement* pElement = gst_element_factory_make(sName, nullptr);
            bMade = bMade && pElement;
            if (pElement) {
                yChain.push_back(pElement);
            }
        }
    }
    if (!bMade) {
        for (GstElement* pElement : yChain) {
            gst_object_unref(pElement);
        }
        return false;
    }
    GstElement* pTee = yChain[cCodec.sParser ? 2 : 1];
    GstElement* pSink = yChain.back();
    if (cCodec.sParser && g_object_class_find_property(G_OBJECT_GET_CLASS(yChain[1]), "config-interval")) {
        // The parameter sets with every key frame: a picture that changes its size decodes on.
        g_object_set(yChain[1], "config-interval", -1, nullptr);
    }
    // The live branch is the tee's first: it gets each frame before a recording does.
    g_object_set(pTee, "allow-not-linked", TRUE, nullptr);
    g_object_set(pSink, "sync", FALSE, "enable-last-sample", FALSE, nullptr);
    if (cCodec.sLiveCaps) {
        GstCaps* pLiveCaps = gst_caps_from_string(cCodec.sLiveCaps);
        g_object_set(pSink, "caps", pLiveCaps, nullptr);
        gst_caps_unref(pLiveCaps);
    }
    GstAppSinkCallbacks cCallbacks{};
    cCallbacks.new_sample = reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(OnNewSample);
    cPlan.bSetUp.store(true, std::memory_order_release);
    gst_app_sink_set_callbacks(GST_APP_SINK(pSink), &cCallbacks, &cPlan, nullptr);

    bool bLinked = true;
    for (GstElement* pElement : yChain) {
        gst_bin_add(GST_BIN(m_pPipeline), pElement);
    }
    for (std::size_t i = 0; i + 1 < yChain.size(); ++i) {
        bLinked = bLinked && gst_element_link(yChain[i], yChain[i + 1]);
    }
    for (auto it = yChain.rbegin(); it != yChain.rend(); ++it) {
        bLinked = bLinked && gst_element_sync_state_with_parent(*it);
    }
    GstPad* pEntry = gst_element_get_static_pad(yChain.front(), "sink");
    bLinked = bLinked && gst_pad_link(pPad, pEntry) == GST_PAD_LINK_OK;
    gst_object_unref(pEntry);
    if (!bLinked) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> cGuard(m_cRecordLock);
    if (!cCodec.bVideo) {
        m_pAudioTee = pTee;
        m_sSoundDecoder = cCodec.sDecoder;
        return true;
    }
    m_pTee = pTee;
    GstPad* pTeeSink = gst_element_get_static_pad(pTee, "sink");
    gst_pad_add_probe(
        pTeeSink, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* pInfo, gpointer pData) {
            const TCallback cCall(pData);
            auto& yFrames = cCall.m_cSource.m_yFramesSinceKey;
            GstBuffer* pBuffer = GST_PAD_PROBE_INFO_BUFFER(pInfo);
            // A camera without key frames for minutes costs no more than this.
            if (!GST_BUFFER_FLAG_IS_SET(pBuffer, GST_BUFFER_FLAG_DELTA_UNIT) || yFrames.size() >= kMostFramesSinceKey) {
                ClearFrames(yFrames);
            }
            if (!yFrames.empty() || !GST_BUFFER_FLAG_IS_SET(pBuffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
                yFrames.push_back(gst_buffer_ref(pBuffer));
            }
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(pTeeSink);
    m_sTimestamper = cCodec.sTimestamper;
    if (!m_sRecordFile.empty()) {
        StartBranch();
    }
    return true;
}

namespace {

// The picture's track as its first key frame's caps give it.
void CompleteVideoTrack(GstCaps* pCaps, TLiveMatroska::TTrack& cTrack)
{
    const GstStructure* pInfo = pCaps ? gst_caps_get_structure(pCaps, 0) : nullptr;
    if (!pInfo) {
        return;
    }
    gst_structure_get_int(pInfo, "width", &cTrack.nWidth);
    gst_structure_get_int(pInfo, "height", &cTrack.nHeight);
    const GValue* pValue = gst_structure_get_value(pInfo, "codec_data");
    GstBuffer* pConfig = pValue && GST_VALUE_HOLDS_BUFFER(pValue) ? gst_value_get_buffer(pValue) : nullptr;
    GstMapInfo cMap;
    if (pConfig && gst_buffer_map(pConfig, &cMap, GST_MAP_READ)) {
        cTrack.sCodecPrivate.assign(reinterpret_cast<const char*>(cMap.data), cMap.size);
        gst_buffer_unmap(pConfig, &cMap);
    }
}

} // namespace

int TGstRtspSource::OnNewSample(void* pSink, void* pPlan)
{
    auto* pTrackPlan = static_cast<TTrackPlan*>(pPlan);
    pTrackPlan->bSetUp.load(std::memory_order_acquire);
    const TCallback cCall(pTrackPlan->pSource);
    GstSample* pSample = gst_app_sink_pull_sample(static_cast<GstAppSink*>(pSink));
    if (!pSample) {
        return GST_FLOW_EOS;
    }
    pTrackPlan->pSource->TakeFrame(*pTrackPlan, pSample);
    gst_sample_unref(pSample);
    return GST_FLOW_OK;
}

void TGstRtspSource::TakeFrame(TTrackPlan& cPlan, GstSample* pSample)
{
    GstBuffer* pBuffer = gst_sample_get_buffer(pSample);
    const GstSegment* pSegment = gst_sample_get_segment(pSample);
    if (!pBuffer || !pSegment || !GST_BUFFER_PTS_IS_VALID(pBuffer)) {
        return;
    }
    const GstClockTime nRunning = gst_segment_to_running_time(pSegment, GST_FORMAT_TIME, GST_BUFFER_PTS(pBuffer));
    const bool bKey = !GST_BUFFER_FLAG_IS_SET(pBuffer, GST_BUFFER_FLAG_DELTA_UNIT);
    if (!GST_CLOCK_TIME_IS_VALID(nRunning)) {
        return;
    }
    GstMapInfo cMap;
    if (!gst_buffer_map(pBuffer, &cMap, GST_MAP_READ)) {
        return;
    }
    // The stream begins with the picture's first key frame, its header with the tracks as the
    // description gave them: sound that has not come yet is announced all the same.
    std::vector<TLiveMatroska::TTrack> yTracks;
    if (cPlan.pCodec->bVideo && bKey) {
        std::lock_guard<std::mutex> cPadGuard(m_cPadLock);
        yTracks.push_back(cPlan.cTrack);
        if (m_cAudio) {
            yTracks.push_back(m_cAudio->cTrack);
        }
    }
    bool bFirst = false;
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        if (m_nStartNs < 0 && !yTracks.empty()) {
            CompleteVideoTrack(gst_sample_get_caps(pSample), yTracks.front());
            m_sData += m_cMatroska.Header(yTracks);
            m_nStartNs = static_cast<std::int64_t>(nRunning);
            bFirst = true;
            m_bReceived = true;
        }
        const std::int64_t nSince = static_cast<std::int64_t>(nRunning) - m_nStartNs;
        if (m_nStartNs >= 0 && (cPlan.pCodec->bVideo || nSince >= 0)) {
            m_sData += m_cMatroska.Frame(cPlan.nTrack, nSince / 1000, bKey, cMap.data, cMap.size);
        }
    }
    gst_buffer_unmap(pBuffer, &cMap);
    m_cArrived.notify_all();
    if (bFirst) {
        Notify(TNotice::nkReceiving, {}, {});
    }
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
    } else if (pError && pError->domain == GST_STREAM_ERROR && pError->code == GST_STREAM_ERROR_CODEC_NOT_FOUND &&
        !g_object_get_data(G_OBJECT(m_pPipeline), kStreamTakenKey)) {
        // No track of the stream is one to show (OnSelectStream took none).
        sPrefix = mpvname::kPlayerLogPrefix;
        sText = mpvname::kNoStreamsLine;
    } else if (pError && pError->domain == GST_STREAM_ERROR && pError->code == GST_STREAM_ERROR_CODEC_NOT_FOUND &&
        TRtspTransport::ChoiceFor(m_sUrl) != TRtspTransport::EChoice::Every) {
        // rtspsrc's word for a server that answered 461 to every transport it was allowed.
        sText = "rtsp: method SETUP failed: 461 Unsupported transport";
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
    // One track's way from its tee into the bin.
    struct TEntry {
        GstElement* pTee = nullptr;
        GstPad* pTeePad = nullptr; // the tee's pad it hangs on
        GstPad* pPad = nullptr;    // the bin's own sink pad
        bool bUnlinked = false;
    };
    GstElement* pBin = nullptr;
    TEntry cVideo;
    TEntry cAudio; // pTee null: the recording has no sound
    const std::vector<GstBuffer*>* pFramesSinceKey = nullptr;
    std::atomic<bool> bKeySeen{false};
    std::atomic<bool> bFailed{false};
    std::atomic<int> nWritten{0};       // buffers that reached the file's sink
    std::atomic<unsigned> nHandOffs{0}; // its probes' calls (TCallFromGStreamer)
    std::mutex cLock;
    std::condition_variable cChanged;
    bool bEnded = false; // the end of stream reached the file: it is complete
};

const char* TGstRtspSource::Muxer(const std::string& sFile)
{
    // Looking for the slash as well keeps a dot in a folder's name from counting: "/rec.d/cam"
    // stops at the slash and gives nullptr, while "/rec/cam.MP4" gives ".mp4" and so mp4mux.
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
    // If choice 3 has been handled and choice 2 arrives late, 2 is ignored. Naming the file
    // already being written leaves it running, since starting it again would overwrite it.
    if (nChoice < m_nRecordChoice || (sFile == m_sRecordFile && m_cBranch)) {
        return;
    }
    m_nRecordChoice = nChoice;
    // Can block for some seconds while the muxer finishes the old file; the new one is not begun
    // before that.
    EndBranch();
    // A name no muxer is known for ends the recording like an empty one. Before the tee exists the
    // name just waits here for OnPadAdded.
    m_sRecordFile = Muxer(sFile) ? sFile : std::string();
    bool bLive = false;
    {
        // m_cLock is taken inside m_cRecordLock here; nowhere is it the other way round, which
        // rules out a deadlock between the two.
        std::lock_guard<std::mutex> cGuard(m_cLock);
        bLive = m_eEnd == edNone && !m_bCancelled;
    }
    // A stream that has ended starts no file: the one it is replaced by makes it.
    if (m_pTee && !m_sRecordFile.empty() && bLive) {
        StartBranch();
    }
}

namespace {

GstElement* FirstElement(std::initializer_list<const char*> ySNames)
{
    for (const char* sName : ySNames) {
        if (GstElement* pElement = gst_element_factory_make(sName, nullptr)) {
            return pElement;
        }
    }
    return nullptr;
}

// Whether the muxer takes what the tee carries as it is, on a pad of sTemplate.
bool MuxerTakes(GstElement* pMux, GstElement* pTee, const char* sTemplate)
{
    GstPad* pTeeSink = gst_element_get_static_pad(pTee, "sink");
    GstCaps* pCaps = gst_pad_get_current_caps(pTeeSink);
    gst_object_unref(pTeeSink);
    GstPadTemplate* pTemplate = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(pMux), sTemplate);
    GstCaps* pTaken = pTemplate ? gst_pad_template_get_caps(pTemplate) : nullptr;
    const bool bTakes = pCaps && pTaken && gst_caps_can_intersect(pCaps, pTaken);
    for (GstCaps* p : {pCaps, pTaken}) {
        if (p) {
            gst_caps_unref(p);
        }
    }
    return bTakes;
}

// Adds yChain to pBin linked in a row, the last into a pad of pMux's sName_%u (a queue's caps would
// fit any); the row's first sink pad as the bin's sName.
GstPad* AddRow(GstElement* pBin, const std::vector<GstElement*>& yChain, GstElement* pMux, const std::string& sName)
{
    for (GstElement* pElement : yChain) {
        gst_bin_add(GST_BIN(pBin), pElement);
    }
    for (std::size_t i = 0; i + 1 < yChain.size(); ++i) {
        gst_element_link(yChain[i], yChain[i + 1]);
    }
    GstPad* pLast = gst_element_get_static_pad(yChain.back(), "src");
    GstPad* pMuxPad = gst_element_request_pad_simple(pMux, (sName + "_%u").c_str());
    if (pMuxPad) {
        gst_pad_link(pLast, pMuxPad);
        gst_object_unref(pMuxPad);
    }
    gst_object_unref(pLast);
    GstPad* pFirst = gst_element_get_static_pad(yChain.front(), "sink");
    GstPad* pEntry = gst_ghost_pad_new(sName.c_str(), pFirst);
    gst_object_unref(pFirst);
    gst_element_add_pad(pBin, pEntry);
    return pEntry;
}

// A queue that costs a slow disk frames, never the picture.
GstElement* LeakyQueue()
{
    GstElement* pQueue = gst_element_factory_make("queue", nullptr);
    if (pQueue) {
        g_object_set(pQueue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
            static_cast<guint64>(5 * GST_SECOND), "leaky", 2, nullptr);
    }
    return pQueue;
}

// pFrom's stream-start, caps, segment and the like, sent into pTo as they are.
void SendStickyEvents(GstPad* pFrom, GstPad* pTo)
{
    gst_pad_sticky_events_foreach(
        pFrom,
        [](GstPad*, GstEvent** ppEvent, gpointer pData) -> gboolean {
            if (GST_EVENT_TYPE(*ppEvent) != GST_EVENT_EOS) {
                gst_pad_send_event(static_cast<GstPad*>(pData), gst_event_ref(*ppEvent));
            }
            return TRUE;
        },
        pTo);
}

bool AllMade(const std::vector<GstElement*>& yElements)
{
    return std::all_of(yElements.begin(), yElements.end(), [](GstElement* p) { return p != nullptr; });
}

void FreeAll(const std::vector<GstElement*>& yElements)
{
    for (GstElement* pElement : yElements) {
        if (pElement) {
            gst_object_unref(pElement);
        }
    }
}

} // namespace

void TGstRtspSource::StartBranch()
{
    const char* sMuxer = Muxer(m_sRecordFile);
    auto cBranch = std::make_unique<TBranch>();
    GstElement* pMux = sMuxer ? gst_element_factory_make(sMuxer, nullptr) : nullptr;
    if (pMux && !MuxerTakes(pMux, m_pTee, "video_%u")) {
        // Motion JPEG, which the MP4 muxer does not take: the QuickTime one writes what MP4 readers read.
        gst_object_unref(pMux);
        pMux = gst_element_factory_make(kWiderMuxer, nullptr);
    }
    GstElement* pSink = gst_element_factory_make("filesink", nullptr);
    std::vector<GstElement*> yVideo{LeakyQueue()};
    if (m_sTimestamper) {
        yVideo.push_back(gst_element_factory_make(m_sTimestamper, nullptr));
    }
    // Sound that has come; recorded as it is where the container holds it, else as AAC.
    std::vector<GstElement*> yAudio;
    if (m_pAudioTee && pMux) {
        GstPad* pTeeSink = gst_element_get_static_pad(m_pAudioTee, "sink");
        const bool bFlowing = gst_pad_has_current_caps(pTeeSink);
        gst_object_unref(pTeeSink);
        if (bFlowing) {
            yAudio.push_back(LeakyQueue());
            if (!MuxerTakes(pMux, m_pAudioTee, "audio_%u")) {
                yAudio.push_back(m_sSoundDecoder ? gst_element_factory_make(m_sSoundDecoder, nullptr) : nullptr);
                for (const char* sName : kSoundConverters) {
                    yAudio.push_back(gst_element_factory_make(sName, nullptr));
                }
                yAudio.push_back(FirstElement({kSoundEncoders[0], kSoundEncoders[1]}));
            }
        }
    }
    if (!pMux || !pSink || !AllMade(yVideo) || !AllMade(yAudio)) {
        FreeAll({pMux, pSink});
        FreeAll(yVideo);
        FreeAll(yAudio);
        Notify(TNotice::nkLog, {}, "rtsp: GStreamer lacks what a recording into " + m_sRecordFile + " needs");
        RecordFailed(mpvname::kRecordOpenFailedLine, true);
        m_sRecordFile.clear();
        return;
    }
    GstElement* pBin = gst_bin_new(kBranchName);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pMux), "offset-to-zero")) {
        g_object_set(pMux, "offset-to-zero", TRUE, nullptr);
    }
    // An MP4 file in fragments of a second: one cut off (a crash, a power loss) plays to its last.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(pMux), "fragment-duration")) {
        g_object_set(pMux, "fragment-duration", kFragmentMs, nullptr);
    }
    // Unbuffered, so a disk that takes nothing fails at the header, as libmpv's recorder would tell.
    g_object_set(pSink, "location", m_sRecordFile.c_str(), "sync", FALSE, "async", FALSE, "buffer-mode", 2, nullptr);
    gst_bin_add_many(GST_BIN(pBin), pMux, pSink, nullptr);
    gst_element_link(pMux, pSink);
    cBranch->cVideo.pTee = m_pTee;
    cBranch->cVideo.pPad = AddRow(pBin, yVideo, pMux, "video");
    if (!yAudio.empty()) {
        cBranch->cAudio.pTee = m_pAudioTee;
        cBranch->cAudio.pPad = AddRow(pBin, yAudio, pMux, "audio");
    }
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

    // The tees call the probes below as soon as they have the pads, linked or not.
    cBranch->nHandOffs.fetch_add(1, std::memory_order_release);
    gst_bin_add(GST_BIN(m_pPipeline), pBin);
    cBranch->cVideo.pTeePad = gst_element_request_pad_simple(m_pTee, "src_%u");
    gst_pad_add_probe(
        cBranch->cVideo.pTeePad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad* pPad, GstPadProbeInfo* pInfo, gpointer pData) {
            auto* pBranch = static_cast<TBranch*>(pData);
            const TCallFromGStreamer cCall(pBranch->nHandOffs);
            if (pBranch->bFailed.load()) {
                return GST_PAD_PROBE_DROP;
            }
            if (!pBranch->bKeySeen.load()) {
                // Before the link the bin is not yet playing, and the tee calls this before it sends a new
                // link its stream's events: the frames wait for the link, and the events go first.
                if (!gst_pad_is_linked(pPad)) {
                    return GST_PAD_PROBE_DROP;
                }
                SendStickyEvents(pPad, pBranch->cVideo.pPad);
                // The frames before this one since the key frame, this one last among them.
                const std::vector<GstBuffer*>& yFrames = *pBranch->pFramesSinceKey;
                if (yFrames.empty() ||
                    (yFrames.size() == 1 &&
                        GST_BUFFER_FLAG_IS_SET(GST_PAD_PROBE_INFO_BUFFER(pInfo), GST_BUFFER_FLAG_DELTA_UNIT))) {
                    return GST_PAD_PROBE_DROP;
                }
                for (std::size_t i = 0; i + 1 < yFrames.size(); ++i) {
                    gst_pad_chain(pBranch->cVideo.pPad, gst_buffer_ref(yFrames[i]));
                }
                pBranch->bKeySeen.store(true);
            }
            return GST_PAD_PROBE_OK;
        },
        cBranch.get(), nullptr);
    {
        // Neither the Matroska muxer nor a fragmented MP4 takes new caps: a picture of a new size
        // goes on in the parameter sets each key frame carries.
        gst_pad_add_probe(
            cBranch->cVideo.pTeePad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
            [](GstPad* pPad, GstPadProbeInfo* pInfo, gpointer) {
                if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(pInfo)) != GST_EVENT_CAPS) {
                    return GST_PAD_PROBE_OK;
                }
                GstPad* pPeer = gst_pad_get_peer(pPad);
                const bool bHasCaps = pPeer && gst_pad_has_current_caps(pPeer);
                if (pPeer) {
                    gst_object_unref(pPeer);
                }
                return bHasCaps ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
            },
            nullptr, nullptr);
    }
    if (cBranch->cAudio.pTee) {
        // The sound from the picture's first frame in the file on.
        cBranch->cAudio.pTeePad = gst_element_request_pad_simple(m_pAudioTee, "src_%u");
        gst_pad_add_probe(
            cBranch->cAudio.pTeePad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer pData) {
                auto* pBranch = static_cast<TBranch*>(pData);
                const TCallFromGStreamer cCall(pBranch->nHandOffs);
                return pBranch->bKeySeen.load() && !pBranch->bFailed.load() ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
            },
            cBranch.get(), nullptr);
    }
    m_cBranch = std::move(cBranch);
    // A file that cannot be made fails here, on the bus, before the first frame.
    if (gst_element_sync_state_with_parent(pBin)) {
        for (TBranch::TEntry* pEntry : {&m_cBranch->cVideo, &m_cBranch->cAudio}) {
            if (pEntry->pTeePad) {
                gst_pad_link(pEntry->pTeePad, pEntry->pPad);
            }
        }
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
    std::vector<TBranch::TEntry*> yLinked;
    for (TBranch::TEntry* pEntry : {&cBranch->cVideo, &cBranch->cAudio}) {
        if (pEntry->pTeePad && gst_pad_is_linked(pEntry->pTeePad)) {
            yLinked.push_back(pEntry);
        }
    }
    struct TLetGo {
        TBranch* pBranch;
        TBranch::TEntry* pEntry;
    };
    std::vector<TLetGo> yLetGo;
    yLetGo.reserve(yLinked.size());
    for (TBranch::TEntry* pEntry : yLinked) {
        yLetGo.push_back(TLetGo{cBranch.get(), pEntry});
        // Let go of the tee between two frames, then let the muxer finish the file.
        gst_pad_add_probe(
            pEntry->pTeePad, GST_PAD_PROBE_TYPE_IDLE,
            [](GstPad* pPad, GstPadProbeInfo*, gpointer pData) {
                auto* pLetGo = static_cast<TLetGo*>(pData);
                // Acquires only: the lock below orders the rest, and the branch may go once it is let go.
                pLetGo->pBranch->nHandOffs.load(std::memory_order_acquire);
                gst_pad_unlink(pPad, pLetGo->pEntry->pPad);
                std::lock_guard<std::mutex> cGuard(pLetGo->pBranch->cLock);
                pLetGo->pEntry->bUnlinked = true;
                pLetGo->pBranch->cChanged.notify_all();
                return GST_PAD_PROBE_REMOVE;
            },
            &yLetGo.back(), nullptr);
    }
    if (!yLinked.empty()) {
        std::unique_lock<std::mutex> cGuard(cBranch->cLock);
        const bool bUnlinked = cBranch->cChanged.wait_for(cGuard, 2s, [&] {
            return std::all_of(yLinked.begin(), yLinked.end(), [](TBranch::TEntry* p) { return p->bUnlinked; });
        });
        // A file that got no frame is left as it is, empty.
        if (bUnlinked && !cBranch->bFailed.load() && cBranch->bKeySeen.load()) {
            cGuard.unlock();
            for (TBranch::TEntry* pEntry : yLinked) {
                gst_pad_send_event(pEntry->pPad, gst_event_new_eos());
            }
            cGuard.lock();
            cBranch->cChanged.wait_for(cGuard, 5s, [&] { return cBranch->bEnded || cBranch->bFailed.load(); });
        }
    }
    gst_element_set_state(cBranch->pBin, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(m_pPipeline), cBranch->pBin);
    for (TBranch::TEntry* pEntry : {&cBranch->cVideo, &cBranch->cAudio}) {
        if (pEntry->pTeePad) {
            gst_element_release_request_pad(pEntry->pTee, pEntry->pTeePad);
            gst_object_unref(pEntry->pTeePad);
        }
    }
    // Its probes have run their last: the bin is down and the tees let go of the pads between two frames.
    cBranch->nHandOffs.load(std::memory_order_acquire);
}

bool TGstRtspSource::BranchFailed(GstMessage* pMessage)
{
    TBranch* pBranch = nullptr;
    // The error comes from some element, so its parents are climbed until one carries the key:
    // from the filesink up to the recording's bin, for example. An element of the stream itself
    // leads up to the pipeline and then to no parent, which gives false. pObject holds one
    // reference at each step.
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
    // Follow-up errors of a failed recording are swallowed, yet still answered with true so they
    // do not end the stream.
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
    // The count is raised before the sink writes, so it includes the buffer that failed: 1 means
    // the very first write went wrong and is reported as the header, 2 or more as a packet.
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
        // bFailed was set before cLock was taken, so EndBranch either sees it in its check or is
        // already waiting and gets this wake-up.
        pBranch->cChanged.notify_all();
    }
    return true;
}

// The log lines go out before nkRecordFailed, so the receiver knows the reason by the time it
// learns of the failure.
void TGstRtspSource::RecordFailed(const char* sReason, bool bDisabled)
{
    Notify(TNotice::nkLine, mpvname::kRecorderLogPrefix, std::string(sReason) + "\n");
    if (bDisabled) {
        Notify(TNotice::nkLine, mpvname::kPlayerLogPrefix, std::string(mpvname::kRecordDisabledLine) + "\n");
    }
    Notify(TNotice::nkRecordFailed, {}, {});
}
