#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include "player/gstrtspsource.h"

// How one player's rtsp:// and rtsps:// addresses reach libmpv: received by GStreamer and handed
// over through libmpv's stream callbacks under a protocol of the program's own, or, where
// GStreamer cannot receive them or the user chose so, read by libmpv itself.
class TRtspReception {
public:
    // A notice of one stream, for the player's event thread.
    struct TPending {
        std::uint64_t nStream;
        TGstRtspSource::TNotice cNotice;
    };

    // For every player from now on: false makes libmpv read every address itself; true has
    // GStreamer made ready in the background.
    static void UseGStreamer(bool bUse);
    static bool UsesGStreamer();

    // Registers the protocol with hMPV; a failure leaves every address to libmpv.
    explicit TRtspReception(mpv_handle* hMPV);
    ~TRtspReception();
    TRtspReception(const TRtspReception&) = delete;
    TRtspReception& operator=(const TRtspReception&) = delete;
    // No more wake-ups of the handle: it is about to be destroyed.
    void Detach();

    // The address libmpv is to open for sUrl, which becomes the current stream; sUrl itself when
    // libmpv reads it, with the reason in sWhy (empty when the address is not RTSP at all).
    std::string Address(const std::string& sUrl, std::string& sWhy);
    // The player opened something else: the earlier stream's notices count no more.
    void Forget();
    // The original address of the current stream nStream; empty when it is not current.
    std::string CurrentUrl(std::uint64_t nStream);
    // Notices since the last call, oldest first.
    std::vector<TPending> Take();

    // The file the player records into, for this stream and those after it; empty: none. True when
    // GStreamer records it (the current stream is its own and the format one it makes), false when
    // libmpv's recorder is to.
    bool Record(const std::string& sFile);
    // The file GStreamer records the current stream into; empty when it records none.
    std::string Recording();
    // The file the player records into, whoever writes it.
    std::string RecordFile();
    // The recording of stream nStream failed: no file is recorded any more.
    void RecordFailed(std::uint64_t nStream);

    static bool IsRtspAddress(const std::string& sUrl);
    // sUrl without the user and password it may carry.
    static std::string Masked(const std::string& sUrl);

private:
    static int Open(void* pUser, char* sUri, mpv_stream_cb_info* pInfo);
    void Post(std::uint64_t nStream, const TGstRtspSource::TNotice& cNotice);

    static std::atomic<bool> s_bUseGStreamer;
    std::mutex m_cLock;
    mpv_handle* m_hMPV;
    bool m_bRegistered = false;
    std::uint64_t m_nNext = 0;
    std::uint64_t m_nCurrent = 0;
    std::map<std::uint64_t, std::string> m_yUrls;
    std::string m_sRecordFile;
    std::uint64_t m_nRecordChoice = 0; // counts the choices of m_sRecordFile, so a late one loses
    std::uint64_t m_nSourceStream = 0;
    std::weak_ptr<TGstRtspSource> m_cSource; // the latest stream's, while libmpv reads it
    std::vector<TPending> m_yPending;
    // What libmpv holds for each stream it opened. libmpv may still cancel a stream for a moment
    // after closing it (the cancel callback is let go after the close), so a closed one is freed
    // only a while later, or with the player.
    struct TStreamCookie;
    std::vector<std::unique_ptr<TStreamCookie>> m_yCookies;
};
