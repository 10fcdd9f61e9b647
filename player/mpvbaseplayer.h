#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <mpv/client.h>

#include "player/mpvcallbacks.h"
#include "player/mpvplayerstate.h"
#include "player/mpvtracklist.h"
#include "player/mpvtracktype.h"

class TMPVEventThread;
class TMPVNode;
class TRtspReception;

// One libmpv player drawing into one native window, with its own event thread.
//
// Every operation returns 0 or a negative libmpv error code (-3 without a
// handle, -4 for an invalid argument, -2 when memory runs out); failing libmpv
// calls go to Log as "label=code". Nothing throws for a libmpv failure.
//
// Use: construct, InitPlayer(std::to_string(winId), "", "", "", false, 0.5,
// nullptr, nullptr), set callbacks, OpenFile(url, true) ... Stop(), destroy.
// The process must run with LC_NUMERIC set to "C".
//
// A class derived from this one must call UninitPlayer() in its own
// destructor, so the event thread never runs its overrides half-destroyed.
class TMPVBasePlayer {
public:
    TMPVBasePlayer();
    virtual ~TMPVBasePlayer();
    TMPVBasePlayer(const TMPVBasePlayer&) = delete;
    TMPVBasePlayer& operator=(const TMPVBasePlayer&) = delete;

    // The id for requests sent without waiting for libmpv, whose replies nobody looks at: what a UI
    // thread watching many players sends, so that none of them busy starting or decoding holds it up.
    static constexpr std::uint64_t kUnwaited = 90;

    // Lifecycle ------------------------------------------------------------
    // sWinHandle: the native window id as decimal text. An empty handle asks
    // for the OpenGL render path, which this engine does not provide: it
    // returns -4 without a get-proc-address function, -19 with one.
    virtual int InitPlayer(const std::string& sWinHandle, const std::string& sScrShotDir, const std::string& sConfigDir,
        const std::string& sLogFile, bool bNoLogo, double fEventWait, TMPVGetProcAddress pGetProcAddr,
        void* pGetProcAddrCtx);
    // Stops and joins the event thread (woken at once), then destroys the handle.
    virtual void UninitPlayer();
    // Stops the callbacks; for a caller that wants none while it tears down.
    virtual void NotifyFree();

    // One hook for all players; empty to stop.
    static void SetLogHook(TMPVLogHook fnHook);

    void Lock() { m_cLock.lock(); }
    void Unlock() { m_cLock.unlock(); }
    TMPVPlayerState GetState();

    // Callbacks (read and written under the lock) -----------------------------
    TMPVFileOpen OnFileOpen();
    void OnFileOpen(TMPVFileOpen eHandler);
    TMPVErrorMessage OnErrorMessage();
    void OnErrorMessage(TMPVErrorMessage eHandler);
    TMPVProgressEvent OnProgress();
    void OnProgress(TMPVProgressEvent eHandler);
    TMPVPropertyChangedEvent OnPropertyChanged();
    void OnPropertyChanged(TMPVPropertyChangedEvent eHandler);
    TMPVStateChanged OnStateChged();
    void OnStateChged(TMPVStateChanged eHandler);

    // Read-only state -----------------------------------------------------------
    mpv_handle* Handle() const { return m_hMPV; }
    std::uint32_t APIVersion() const { return m_nAPIVer; }
    std::string FileName();
    double TotalSeconds() const { return m_fLenInSec.load(); }
    std::int64_t VideoWidth() const { return m_nX.load(); }
    std::int64_t VideoHeight() const { return m_nY.load(); }
    bool LogEvents() const { return m_bLogEvents.load(); }
    // The last address opened is a live stream (opened with the live profile).
    bool IsLive() const { return m_bLive.load(); }
    void LogEvents(bool bValue) { m_bLogEvents.store(bValue); }

    // Cached values, read as properties; their writers ---------------------------
    double CurrentSeconds() const { return m_fCurSec.load(); }
    // libmpv's "eof-reached" and "idle-active" as last reported: read without waiting for libmpv,
    // which a watcher on the UI thread polling many players cannot afford.
    bool EofReached() const { return m_bEofReached.load(); }
    bool IdleActive() const { return m_bIdleActive.load(); }
    // GStreamer's reception of the current address has ended, though libmpv may not have read
    // to its end (it reads nothing while no track is chosen).
    bool ReceptionEnded() const { return m_bReceptionEnded.load(); }
    void CurrentSeconds(double fValue) { Seek(fValue, false); }
    std::string CurrentVideoTrack();
    void CurrentVideoTrack(const std::string& sValue) { SetVideoTrack(sValue); }
    std::string CurrentAudioTrack();
    void CurrentAudioTrack(const std::string& sValue) { SetAudioTrack(sValue); }
    std::string CurrentSubtitle();
    void CurrentSubtitle(const std::string& sValue) { SetSubTitle(sValue, false, "", "", ""); }
    double PlaybackSpeed() const { return m_fSpeed.load(); }
    void PlaybackSpeed(double fValue); // only 0 < value <= 100
    double Volume() const { return m_fVol.load(); }
    void Volume(double fValue); // only 0 < value <= 1000; does not unmute
    bool Mute() { return GetMute(); }
    void Mute(bool bValue) { SetMute(bValue); }
    std::string AudioDevice();
    void AudioDevice(const std::string& sValue);
    std::string AudioDeviceList();
    bool Loop() { return GetLoop(); }
    void Loop(bool bValue) { SetLoop(bValue); }

    // Typed property access ------------------------------------------------------
    int GetPropertyBool(const std::string& sName, bool& Value, bool bLogError);
    int GetPropertyInt64(const std::string& sName, std::int64_t& Value, bool bLogError);
    int GetPropertyDouble(const std::string& sName, double& Value, bool bLogError);
    int GetPropertyString(const std::string& sName, std::string& Value, bool bLogError);
    int GetPropertyNode(const std::string& sName, TMPVNode& cNode, bool bLogError);

    int SetPropertyBool(const std::string& sName, bool Value, std::uint64_t nID = 0);
    int SetPropertyInt64(const std::string& sName, std::int64_t Value, std::uint64_t nID = 0);
    int SetPropertyDouble(const std::string& sName, double Value, std::uint64_t nID = 0);
    int SetPropertyString(const std::string& sName, const std::string& sValue, std::uint64_t nID = 0);
    int SetOptionString(const std::string& sName, const std::string& sValue);

    int ObservePropertyBool(const std::string& sName, std::uint64_t nID);
    int ObservePropertyInt64(const std::string& sName, std::uint64_t nID);
    int ObservePropertyDouble(const std::string& sName, std::uint64_t nID);
    int ObservePropertyString(const std::string& sName, std::uint64_t nID);
    int UnobserveProperty(std::uint64_t nID);

    // Commands -------------------------------------------------------------------
    // Empty elements are dropped; all empty gives -4.
    int Command(const std::vector<std::string>& yCmds, std::uint64_t nID = 0);
    int CommandList(const std::vector<std::string>& cCmds, std::uint64_t nID = 0);
    int CommandStr(const std::string& sCmd);

    // Playback -------------------------------------------------------------------
    int OpenFile(const std::string& sFullName, bool bReset);
    int Pause();
    int Resume();
    int Stop();
    int Seek(double fPos, bool bRelative);
    int SetMute(bool bMute);
    bool GetMute();
    int SetVolume(double fVol); // unmutes first when fVol > 0
    double GetVolume();         // -1.0 when the read fails
    int SetHardwareDecoding(const std::string& sMode);
    // With nID, sent without waiting for libmpv (its reply comes as an event with that id).
    int ShowText(const std::string& sText, int nDuration, std::uint64_t nID = 0);
    // A line in the bottom-left corner of the picture that stays, beside ShowText's, until replaced.
    int ShowCornerText(const std::string& sText, std::uint64_t nID = 0);
    int ScreenShotToFile(const std::string& sFileName, const std::string& sFlags);

    // Picture, timing, loop ---------------------------------------------------------
    int RotateVideo(int nValue);
    int GetRotate(double& fValue);
    int FlipVideo(int nFlip); // 1 vertical, 2 horizontal, other values none
    // The shape the picture is shown with, written as libmpv writes it ("1.777778"): the chosen
    // one, or the picture's own while none is chosen (-1 or 0); the chosen value while the
    // picture's shape is not known.
    int GetVideoAspect(std::string& sValue);
    // "16:9", "1.6", or kOwnAspect for the picture's own shape.
    int SetVideoAspect(const std::string& sValue);
    int GetBrightness(std::int64_t& nValue);
    int SetBrightness(std::int64_t nValue);
    int GetContrast(std::int64_t& nValue);
    int SetContrast(std::int64_t nValue);
    int GetSaturation(std::int64_t& nValue);
    int SetSaturation(std::int64_t nValue);
    int GetGamma(std::int64_t& nValue);
    int SetGamma(std::int64_t nValue);
    int GetHue(std::int64_t& nValue);
    int SetHue(std::int64_t nValue);
    int GetAudioDelay(double& fSec);
    int SetAudioDelay(double fSec);
    int GetSubTitleDelay(double& fSec);
    int SetSubTitleDelay(double fSec);
    bool GetLoop();
    void SetLoop(bool bLoop);

    // Video output -------------------------------------------------------------------
    std::string GetVideoOutputDriver();
    int StopVideoOutput();
    int ReparentVideo(const std::string& sWinHandle, const std::string& sVideoDriver);

    // Tracks, subtitles, discs ----------------------------------------------------------
    int CopyTrackInfoList(TMPVTrackType eType, TMPVTrackList& cList);
    int GetCurrentTrackID(TMPVTrackType eType, std::string& sID);
    int SetVideoTrack(const std::string& sID);
    int SetAudioTrack(const std::string& sID);
    int SetSubTitle(const std::string& sIDFile, bool bExternal, const std::string& sFlags, const std::string& sTitle,
        const std::string& sLang);
    int RemoveSubTitle(const std::string& sFile);
    int PlayDVD(const std::string& sPath, const std::string& sTitle);
    int PlayBluray(const std::string& sPath, const std::string& sTitle);
    int PlayCD(const std::string& sPath);

    // Text forms shared with the tests.
    static std::string EventIDToStr(int nID);
    static std::string FormatNumber(double fValue); // shortest form, up to 15 digits, "."
    static std::string QuoteText(const std::string& sText);
    // The text as ASS shows it literally: its braces and backslashes are not markup.
    static std::string AssText(const std::string& sText);

protected:
    friend class TMPVEventThread;

    virtual void ProcessEvents(const std::atomic<bool>* pStop);
    virtual int DoEventPropertyChange(std::uint64_t nID, mpv_event_property* pProp);
    virtual int DoEventFileLoaded();
    virtual int DoEventLogMsg(mpv_event_log_message* pLog);
    virtual int DoEventClientMsg(mpv_event_client_message* pMsg);
    virtual int DoEventVideoReconfig();
    virtual int DoEventSeek() { return 0; }
    virtual int DoEventRestart() { return 0; }
    virtual int DoEventStartFile(mpv_event_start_file*) { return 0; }
    virtual int DoEventEndFile(mpv_event_end_file*) { return 0; }
    virtual int DoEventShutdown() { return 0; }
    virtual int DoEventGetPropertyReply(int, std::uint64_t, mpv_event_property*) { return 0; }
    virtual int DoEventSetPropertyReply(int, std::uint64_t) { return 0; }
    virtual int DoEventCommandReply(int, std::uint64_t, mpv_node*) { return 0; }
    virtual void DoVideoSizeChanged() { }
    virtual void ProcessCmdLine(bool /*bBeforeInit*/) { }
    // Diagnostics sink; discards its text here.
    virtual void Log(const std::string& /*sMsg*/, bool /*bError*/) { }

    void SetPlayerState(TMPVPlayerState eState);
    int CheckError(int nResult, const std::string& sLabel, bool bRaise = false);

private:
    static void ToLogHook(bool bError, const std::string& sLine);
    void DispatchEvent(mpv_event* pEvent);
    void ApplyOptions(const std::string& sWinHandle, const std::string& sScrShotDir, const std::string& sConfigDir,
        const std::string& sLogFile, bool bNoLogo);
    void ObserveEngineProperties();
    void StopEventThread();
    void DestroyHandle();
    void DoStateChanged();
    void ApplyPlaybackTime(mpv_event_property* pProp);
    void ApplyPause(mpv_event_property* pProp);
    void ApplyDuration(mpv_event_property* pProp);
    void ApplyTrackList(mpv_event_property* pProp);
    void NotifyPropertyChanged(std::uint64_t nID, mpv_event_property* pProp);
    void ReadFileName();
    void HideIdleScreen();
    void TakeReceptionNotices();
    void LogPath(const std::string& sText);
    // libmpv's own recorder set to sFile, unless it already records that.
    int RecordWithLibmpv(const std::string& sFile, std::uint64_t nID);
    int ObserveProperty(const std::string& sName, std::uint64_t nID, mpv_format eFmt);
    int SetProperty(const std::string& sName, mpv_format eFmt, void* pData, std::uint64_t nID, const char* sLabel);
    int GetProperty(const std::string& sName, mpv_format eFmt, void* pData, bool bLogError, const char* sLabel);
    int SetTrack(TMPVTrackType eType, const std::string& sID);
    int PlayDisc(const char* sDeviceProp, const std::string& sPath, const std::string& sUrl);
    std::string CopyText(const std::string& sText);
    static std::string PropertyValueText(mpv_event_property* pProp);
    static const char* TrackPropertyName(TMPVTrackType eType);

    std::recursive_mutex m_cLock;
    std::unique_ptr<TMPVEventThread> m_cEventThrd;
    // rtsp:// and rtsps:// received by GStreamer; outlives the handle, whose streams report to it.
    std::unique_ptr<TRtspReception> m_cReception;
    double m_fEventWait = 0;
    TMPVFileOpen m_eOnFileOpen;
    TMPVProgressEvent m_eOnProgress;
    TMPVPropertyChangedEvent m_eOnPropChged;
    TMPVErrorMessage m_eOnErrMsg;
    TMPVStateChanged m_eOnStateChged;
    mpv_handle* m_hMPV = nullptr;
    std::uint32_t m_nAPIVer = 0;
    std::atomic<bool> m_bLogEvents{false};
    std::atomic<bool> m_bLive{false};
    bool m_bIdleScreen = true;
    std::atomic<double> m_fLenInSec{0};
    std::atomic<double> m_fCurSec{0};
    std::atomic<double> m_fLenMax{0};
    std::atomic<double> m_fSpeed{0};
    std::atomic<double> m_fVol{0};
    std::atomic<bool> m_bMute{false};
    std::atomic<bool> m_bEofReached{false};
    std::atomic<bool> m_bIdleActive{false};
    std::atomic<bool> m_bReceptionEnded{false};
    std::atomic<std::int64_t> m_nX{0};
    std::atomic<std::int64_t> m_nY{0};
    std::string m_sAudioDev;
    std::string m_sAudioDevList;
    std::string m_sLastVO;
    std::string m_sFileName;
    TMPVPlayerState m_eState = mpsUnk;
    TMPVTrackList m_cTrackList;
    std::string m_sCurVTrk;
    std::string m_sCurATrk;
    std::string m_sCurSTrk;
};
