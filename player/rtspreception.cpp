/*
 * Lets libmpv play RTSP streams that GStreamer receives. Address() files the real URL under a new
 * number and returns an address carrying just that number; libmpv then calls Open(), which looks
 * the URL up, builds the source and fills in the callbacks that read, cancel and close it. Notices
 * from the source go through Post() into a queue that Take() empties. m_cLock guards the numbers,
 * URLs, recording choice and queue, while each cookie has its own lock for its source.
 */
#include "player/rtspreception.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

#include "player/mpvnames.h"

namespace {

std::string LowerScheme(const std::string& sUrl)
{
    const std::size_t nEnd = sUrl.find("://");
    std::string sScheme = nEnd == std::string::npos ? std::string() : sUrl.substr(0, nEnd);
    for (char& c : sScheme) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return sScheme;
}

// What libmpv holds of a stream; the player may hold it too, for a moment, to record it.
using TSourceRef = std::shared_ptr<TGstRtspSource>;

// A closed stream's cookie is kept this long for a late cancel.
constexpr auto kClosedCookieLife = std::chrono::seconds(60);

} // namespace

struct TRtspReception::TStreamCookie {
    std::mutex cLock;
    TSourceRef cSource; // empty once libmpv closed the stream
    std::chrono::steady_clock::time_point cClosed;

    static TStreamCookie& Of(void* pCookie) { return *static_cast<TStreamCookie*>(pCookie); }

    // Reads come on the thread that closes, never after the close.
    static std::int64_t Read(void* pCookie, char* pBuf, std::uint64_t nBytes)
    {
        return Of(pCookie).cSource->Read(pBuf, nBytes);
    }

    static void Cancel(void* pCookie)
    {
        // Copied under the lock but used after it: the copy keeps the source alive through
        // Cancel() even if Close() drops the cookie's reference meanwhile.
        TSourceRef cSource;
        {
            std::lock_guard<std::mutex> cGuard(Of(pCookie).cLock);
            cSource = Of(pCookie).cSource;
        }
        if (cSource) {
            cSource->Cancel();
        }
    }

    // libmpv is done with the stream: its pipeline ends here, or when the player lets go of it.
    static void Close(void* pCookie)
    {
        // Declared outside the guarded block, so the reference is let go after the lock is
        // released and a cancel never waits for the source to end.
        TSourceRef cSource;
        {
            std::lock_guard<std::mutex> cGuard(Of(pCookie).cLock);
            cSource = std::move(Of(pCookie).cSource);
            Of(pCookie).cClosed = std::chrono::steady_clock::now();
        }
    }

    bool ClosedLongAgo(std::chrono::steady_clock::time_point cNow)
    {
        // cClosed means nothing until cSource is empty, hence both tests. A stream closed 59
        // seconds ago stays, one closed 61 seconds ago goes.
        std::lock_guard<std::mutex> cGuard(cLock);
        return !cSource && cNow - cClosed > kClosedCookieLife;
    }
};

std::atomic<bool> TRtspReception::s_bUseGStreamer{true};

void TRtspReception::UseGStreamer(bool bUse)
{
    s_bUseGStreamer.store(bUse);
    if (bUse) {
        TGstRtspSource::Prepare();
    }
}

bool TRtspReception::UsesGStreamer()
{
    return s_bUseGStreamer.load();
}

TRtspReception::TRtspReception(mpv_handle* hMPV) : m_hMPV(hMPV)
{
    // libmpv keeps this pointer and hands it back to Open(), so the object must outlive the
    // handle. With a null handle or a refused protocol, Address() returns RTSP addresses
    // unchanged.
    m_bRegistered = hMPV && mpv_stream_cb_add_ro(hMPV, mpvname::kGstProtocol, this, &TRtspReception::Open) == 0;
}

// Destroyed after libmpv's handle, when no callback can come any more.
TRtspReception::~TRtspReception() = default;

void TRtspReception::Detach()
{
    // Post() tests and wakes the handle under the same lock, so once this returns no wake-up is
    // under way and none can follow.
    std::lock_guard<std::mutex> cGuard(m_cLock);
    m_hMPV = nullptr;
}

bool TRtspReception::IsRtspAddress(const std::string& sUrl)
{
    const std::string sScheme = LowerScheme(sUrl);
    return sScheme == "rtsp" || sScheme == "rtsps";
}

std::string TRtspReception::Masked(const std::string& sUrl)
{
    const std::size_t nStart = sUrl.find("://");
    if (nStart == std::string::npos) {
        return sUrl;
    }
    const std::size_t nHostEnd = sUrl.find_first_of("/?#", nStart + 3);
    const std::size_t nAt = sUrl.rfind('@', nHostEnd == std::string::npos ? std::string::npos : nHostEnd);
    if (nAt == std::string::npos || nAt < nStart + 3) {
        return sUrl;
    }
    return sUrl.substr(0, nStart + 3) + "***@" + sUrl.substr(nAt + 1);
}

std::string TRtspReception::Address(const std::string& sUrl, std::string& sWhy)
{
    sWhy.clear();
    std::lock_guard<std::mutex> cGuard(m_cLock);
    // Numbering starts at 1, so 0 means no current stream. Reset before the checks, so each early
    // return below also makes the earlier stream's notices stale.
    m_nCurrent = 0;
    if (!IsRtspAddress(sUrl)) {
        return sUrl;
    }
    if (!UsesGStreamer()) {
        return sUrl; // libmpv's own reading as the settings' choice: nothing to explain
    }
    if (!m_bRegistered) {
        sWhy = "libmpv did not take the stream callbacks";
    } else {
        // Asked once per process, by the first address to get this far; later calls reuse the
        // answer.
        static const std::string sMissing = TGstRtspSource::Missing();
        sWhy = sMissing;
    }
    if (!sWhy.empty()) {
        return sUrl;
    }
    m_nCurrent = ++m_nNext;
    // Only the latest few can still be opened; older ones were replaced before libmpv got to them.
    while (!m_yUrls.empty() && m_yUrls.begin()->first + 8 < m_nCurrent) {
        // The map is ordered by number, so the first entry is the oldest. With stream 10 current,
        // 1 goes (1 + 8 < 10) and 2 stays.
        m_yUrls.erase(m_yUrls.begin());
    }
    m_yUrls[m_nCurrent] = sUrl;
    return std::string(mpvname::kGstProtocol) + "://" + std::to_string(m_nCurrent);
}

void TRtspReception::Forget()
{
    std::lock_guard<std::mutex> cGuard(m_cLock);
    m_nCurrent = 0;
}

std::string TRtspReception::CurrentUrl(std::uint64_t nStream)
{
    std::lock_guard<std::mutex> cGuard(m_cLock);
    const auto it = m_yUrls.find(nStream);
    // After Forget() a query for stream 0 matches m_nCurrent, but 0 is never a key of the map, so
    // the result is still empty.
    return nStream == m_nCurrent && it != m_yUrls.end() ? it->second : std::string();
}

std::vector<TRtspReception::TPending> TRtspReception::Take()
{
    std::lock_guard<std::mutex> cGuard(m_cLock);
    return std::exchange(m_yPending, {});
}

void TRtspReception::Post(std::uint64_t nStream, const TGstRtspSource::TNotice& cNotice)
{
    std::lock_guard<std::mutex> cGuard(m_cLock);
    if (!m_hMPV) {
        return;
    }
    m_yPending.push_back(TPending{nStream, cNotice});
    // Only wakes the event thread: safe from libmpv's own reading thread too.
    mpv_wakeup(m_hMPV);
}

int TRtspReception::Open(void* pUser, char* sUri, mpv_stream_cb_info* pInfo)
{
    auto* pThis = static_cast<TRtspReception*>(pUser);
    const std::string sAddress = sUri ? sUri : "";
    const std::size_t nIdStart = sAddress.find("://");
    std::uint64_t nStream = 0;
    if (nIdStart != std::string::npos) {
        // A missing, unreadable or overflowing number leaves nStream at 0, which no URL is filed
        // under, so the lookup below fails the open.
        std::from_chars(sAddress.data() + nIdStart + 3, sAddress.data() + sAddress.size(), nStream);
    }
    std::string sUrl;
    {
        std::lock_guard<std::mutex> cGuard(pThis->m_cLock);
        const auto it = pThis->m_yUrls.find(nStream);
        if (it == pThis->m_yUrls.end()) {
            return MPV_ERROR_LOADING_FAILED;
        }
        sUrl = it->second;
    }
    auto cSource = std::make_shared<TGstRtspSource>(
        sUrl, [pThis, nStream](const TGstRtspSource::TNotice& cNotice) { pThis->Post(nStream, cNotice); });
    std::string sRecordFile;
    std::uint64_t nChoice = 0;
    {
        // Publishing the source and reading the file under one lock closes a gap: a Record() call
        // before this is seen here, and one after it finds the source itself.
        std::lock_guard<std::mutex> cGuard(pThis->m_cLock);
        pThis->m_cSource = cSource;
        pThis->m_nSourceStream = nStream;
        sRecordFile = pThis->m_sRecordFile;
        nChoice = pThis->m_nRecordChoice;
    }
    if (!sRecordFile.empty()) {
        cSource->Record(sRecordFile, nChoice);
    }
    auto cCookie = std::make_unique<TStreamCookie>();
    cCookie->cSource = std::move(cSource);
    // The cookie lives on the heap, so this raw pointer stays valid when the unique_ptr moves into
    // m_yCookies and when that vector grows.
    pInfo->cookie = cCookie.get();
    pInfo->read_fn = &TStreamCookie::Read;
    pInfo->close_fn = &TStreamCookie::Close;
    pInfo->cancel_fn = &TStreamCookie::Cancel;
    {
        std::lock_guard<std::mutex> cGuard(pThis->m_cLock);
        const auto cNow = std::chrono::steady_clock::now();
        // Takes each cookie's lock while holding m_cLock. The callbacks must therefore never take
        // m_cLock while holding a cookie's lock, or the two could deadlock.
        std::erase_if(pThis->m_yCookies, [cNow](const auto& cKept) { return cKept->ClosedLongAgo(cNow); });
        pThis->m_yCookies.push_back(std::move(cCookie));
    }
    return 0;
}

bool TRtspReception::Record(const std::string& sFile)
{
    std::shared_ptr<TGstRtspSource> cSource;
    std::uint64_t nChoice = 0;
    bool bGStreamer = false;
    {
        std::lock_guard<std::mutex> cGuard(m_cLock);
        m_sRecordFile = sFile;
        nChoice = ++m_nRecordChoice;
        bGStreamer = m_nCurrent != 0 && TGstRtspSource::Muxer(sFile);
        // A source left from an earlier stream is not told. If libmpv has not opened the current
        // one yet, Open() will pick up m_sRecordFile.
        if (m_nSourceStream == m_nCurrent) {
            cSource = m_cSource.lock();
        }
    }
    // Not under the lock: the source's failures, told while it sets up the file, take it.
    if (cSource) {
        cSource->Record(bGStreamer ? sFile : std::string(), nChoice);
    }
    return bGStreamer;
}

std::string TRtspReception::Recording()
{
    std::lock_guard<std::mutex> cGuard(m_cLock);
    return m_nCurrent != 0 && TGstRtspSource::Muxer(m_sRecordFile) ? m_sRecordFile : std::string();
}

std::string TRtspReception::RecordFile()
{
    std::lock_guard<std::mutex> cGuard(m_cLock);
    return m_sRecordFile;
}

void TRtspReception::RecordFailed(std::uint64_t nStream)
{
    std::lock_guard<std::mutex> cGuard(m_cLock);
    // A late failure of a replaced stream must not stop the present recording. Clearing counts as
    // a choice too, so the failed file's number is no longer the latest.
    if (nStream == m_nCurrent) {
        m_sRecordFile.clear();
        ++m_nRecordChoice;
    }
}
