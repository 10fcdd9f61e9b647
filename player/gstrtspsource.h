#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/livematroska.h"

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstBuffer GstBuffer;
typedef struct _GstPad GstPad;
typedef struct _GstSample GstSample;

// One RTSP address received by GStreamer (rtspsrc without a jitter delay, the codec's
// depayloader and parser) for its picture and its sound, written as a live Matroska stream which
// libmpv reads through Read as it arrives: every frame is handed on the moment its last packet is
// in, whatever the other track does. G.711 sound is handed on decoded (it costs nothing), the rest
// as it comes; the picture carries its parameter sets with each key frame, so a camera that changes
// its picture size goes on.
//
// A recording is made from the parser's frames too, in a branch of its own: there the decoding
// times the stream lacks are worked out from the parameter sets before the muxer, and sound the
// container cannot hold as it comes is encoded to AAC.
//
// The object owns its pipeline; the destructor is the one place it ends: stop the readers,
// take the pipeline down (which joins GStreamer's threads), free it.
class TGstRtspSource {
public:
    // What the source has to tell its player, from GStreamer's threads.
    struct TNotice {
        enum EKind {
            nkLine,         // an error line as libmpv's own reading would log it (sPrefix, sText)
            nkLog,          // a line for the application's log only
            nkReceiving,    // the first bytes are on their way to libmpv
            nkFallback,     // GStreamer cannot receive this stream: libmpv should read it (sText: why)
            nkRecordFailed, // the recording ended in a failure, told before in lines of its own
            nkEnded,        // the stream that was received has ended, whether libmpv reads on or not
        };
        EKind eKind;
        std::string sPrefix;
        std::string sText;
    };
    using TNotify = std::function<void(const TNotice& cNotice)>;

    TGstRtspSource(const std::string& sUrl, TNotify fnNotify);
    ~TGstRtspSource();
    TGstRtspSource(const TGstRtspSource&) = delete;
    TGstRtspSource& operator=(const TGstRtspSource&) = delete;

    // Blocks until bytes come, the stream ends (0) or fails (-1), or Cancel is called (-1).
    std::int64_t Read(char* pBuf, std::uint64_t nBytes);
    // Wakes a blocked Read and makes every later one fail; never blocks.
    void Cancel();
    // Records what comes from the next key frame on into sFile, after the file written so far is
    // ended complete; empty: ends the recording. Returns once the earlier file is closed. nChoice
    // counts the caller's choices: an older one than the last is too late.
    void Record(const std::string& sFile, std::uint64_t nChoice);
    // The muxer GStreamer makes a file named sFile with, by its extension; nullptr when it makes none.
    static const char* Muxer(const std::string& sFile);

    // Empty when GStreamer and the elements for H.264 reception are there; else why not. Streams of
    // other codecs whose elements are missing are left to libmpv one by one.
    static std::string Missing();
    // Starts GStreamer and loads the elements reception uses, once, on a thread of its own, so that
    // the first stream does not wait for them; returns at once.
    static void Prepare();

private:
    enum EEnd { edNone, edEnded, edFailed, edFallback };
    struct TBranch;
    struct TTrackPlan;

    static int OnSelectStream(GstElement* pSrc, unsigned nIndex, void* pCaps, void* pSelf);
    static void OnPadAdded(GstElement* pSrc, void* pPad, void* pSelf);
    static int OnNewSample(void* pSink, void* pPlan);
    static int OnBusMessage(void* pBus, void* pMessage, void* pSelf);
    // Every call from GStreamer's threads into this object runs inside one.
    class TCallback;

    // The track's elements between rtspsrc's pad and its appsink; false when one is missing.
    bool SetUpTrack(TTrackPlan& cPlan, GstPad* pPad);
    void TakeFrame(TTrackPlan& cPlan, GstSample* pSample);
    void HandleError(void* pError);
    // Under m_cRecordLock.
    void StartBranch();
    void EndBranch();
    // Whether pMessage is a recording branch's failure; if so, said as libmpv's recorder says it.
    bool BranchFailed(GstMessage* pMessage);
    // sReason as libmpv's recorder logs it; bDisabled: with the player's line that ends the recording.
    void RecordFailed(const char* sReason, bool bDisabled);
    void Fallback(const std::string& sWhy);
    void End(EEnd eEnd);
    void Notify(TNotice::EKind eKind, const std::string& sPrefix, const std::string& sText);

    std::string m_sUrl;
    TNotify m_fnNotify;
    // GStreamer hands this object to its threads, and joins them at the teardown, through GLib's
    // own locks, which the thread sanitizer does not see: the constructor releases here, every
    // callback acquires on entry and releases on leaving, the destructor acquires after the join.
    std::atomic<unsigned> m_nHandOffs{0};
    GstElement* m_pPipeline = nullptr;
    // The picture (first) and the sound as the description offers them; only they are set up.
    std::mutex m_cPadLock; // rtspsrc adds pads on several streaming threads at once
    std::unique_ptr<TTrackPlan> m_cVideo;
    std::unique_ptr<TTrackPlan> m_cAudio;

    std::recursive_mutex m_cRecordLock; // a branch's failure can be posted while it is set up
    std::string m_sRecordFile;
    std::uint64_t m_nRecordChoice = 0;
    GstElement* m_pTee = nullptr;      // after the parser, once the video track is set up
    GstElement* m_pAudioTee = nullptr; // the sound as it comes, once its track is set up
    const char* m_sTimestamper = nullptr;
    const char* m_sSoundDecoder = nullptr;
    // The frames since the latest key frame, so a new file begins with the picture already shown;
    // only GStreamer's streaming thread touches it once the tee is there.
    std::vector<GstBuffer*> m_yFramesSinceKey;
    std::unique_ptr<TBranch> m_cBranch;

    std::mutex m_cLock;
    std::condition_variable m_cArrived;
    std::string m_sData;      // received and not read yet
    std::size_t m_nRead = 0;  // of m_sData
    bool m_bReceived = false; // the first frame has come
    TLiveMatroska m_cMatroska;
    std::int64_t m_nStartNs = -1; // the running time of the first key frame, where the stream begins
    bool m_bCancelled = false;
    EEnd m_eEnd = edNone;
};
