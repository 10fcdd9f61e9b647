/*
 * Wraps one libmpv handle as a player: calls from the program become libmpv properties and
 * commands, and what libmpv reports comes back through an event loop. ProcessEvents waits for an
 * event, takes the notices of the RTSP reception and hands the event to DispatchEvent, whose
 * handlers refresh the cached values and then call the program's callbacks. Cached texts, the
 * state, the track list and the callbacks are shared between threads under m_cLock; numbers and
 * flags are atomics. InitPlayer comes first, as calls without a handle answer
 * MPV_ERROR_UNINITIALIZED; UninitPlayer stops the event thread before it destroys the handle.
 */
#include "player/mpvbaseplayer.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <new>
#include <utility>

#include "player/fpuexceptionmask.h"
#include "player/liveprofile.h"
#include "player/mpveventthread.h"
#include "player/mpvexception.h"
#include "player/mpvnames.h"
#include "player/mpvnode.h"
#include "player/rtspreception.h"
#include "player/videooutputs.h"
#include "player/xlibguard.h"

namespace {

// Observed by InitPlayer; the reply ids select the built-in actions of DoEventPropertyChange.
enum TReplyID : std::uint64_t {
    // An id is given to mpv_observe_property and comes back in the change event's reply_userdata.
    // OnPropertyChanged handlers receive the same numbers, so a number changed here changes what
    // they see, and a property observed by a caller needs an id outside this list.
    ridPlaybackTime = 1,
    ridPause = 2,
    ridVolume = 3,
    ridMute = 4,
    ridAid = 5,
    ridVid = 6,
    ridSid = 7,
    ridDuration = 8,
    ridTrackList = 12,
    ridAudioDevice = 14,
    ridSpeed = 15,
    ridEofReached = 16,
    ridIdleActive = 17,
    ridAudioDeviceList = 36,
};

// Shared by GetPropertyDouble and DoEventFileLoaded, which logs a failed duration itself, so both
// lines read the same.
constexpr const char* kGetDoubleLabel = "mpv_get_property(dbl): ";

// How far before the duration a position counts as the end of the file.
constexpr double kEndMargin = 0.12;
// How much further back a position must be to count as playing again.
constexpr double kReplayMargin = 0.1;

// The format is tested before the pointer is cast: an observed property without a value arrives as
// MPV_FORMAT_NONE, with nothing behind it.
bool IsDouble(const mpv_event_property* pProp)
{
    return pProp->format == MPV_FORMAT_DOUBLE && pProp->data;
}

// A libmpv flag is an int, so callers read it through an int pointer once this holds.
bool IsFlag(const mpv_event_property* pProp)
{
    return pProp->format == MPV_FORMAT_FLAG && pProp->data;
}

// The double a property carries: 0 for "none", unchanged for other formats.
void ReadDoubleOrZero(const mpv_event_property* pProp, std::atomic<double>& fTarget)
{
    if (pProp->format == MPV_FORMAT_NONE) {
        fTarget.store(0);
    } else if (IsDouble(pProp)) {
        fTarget.store(*static_cast<double*>(pProp->data));
    }
}

// The program's handlers run inside the event loop, where an exception that got out would end the
// loop; it is dropped here. An empty handler is skipped.
template <typename THandler, typename... TArgs>
void CallDiscardingExceptions(const THandler& eHandler, TArgs&&... yArgs)
{
    if (!eHandler) {
        return;
    }
    try {
        eHandler(std::forward<TArgs>(yArgs)...);
    } catch (...) {
    }
}

} // namespace

namespace {

// One hook serves all players of the process, so it has a lock of its own and does not use a
// player's m_cLock.
std::mutex g_cLogHookLock;
TMPVLogHook g_fnLogHook;

} // namespace

TMPVBasePlayer::TMPVBasePlayer() = default;

void TMPVBasePlayer::SetLogHook(TMPVLogHook fnHook)
{
    std::lock_guard<std::mutex> cGuard(g_cLogHookLock);
    g_fnLogHook = std::move(fnHook);
}

void TMPVBasePlayer::ToLogHook(bool bError, const std::string& sLine)
{
    // The hook is copied and then called without the lock. That lock is not recursive, so a hook
    // that calls SetLogHook would otherwise block itself; in return, a hook just replaced may
    // still get a line already on its way.
    TMPVLogHook fnHook;
    {
        std::lock_guard<std::mutex> cGuard(g_cLogHookLock);
        fnHook = g_fnLogHook;
    }
    if (fnHook) {
        try {
            fnHook(bError, sLine);
        } catch (...) {
        }
    }
}

// Works for a player that was never initialised too, as the steps of UninitPlayer return when
// their object is not there.
TMPVBasePlayer::~TMPVBasePlayer()
{
    UninitPlayer();
}

// ---------------------------------------------------------------------------
// Lifecycle

int TMPVBasePlayer::InitPlayer(const std::string& sWinHandle, const std::string& sScrShotDir,
    const std::string& sConfigDir, const std::string& sLogFile, bool bNoLogo, double fEventWait,
    TMPVGetProcAddress pGetProcAddr, void* /*pGetProcAddrCtx*/)
{
    // libmpv is linked at build time, so it is always available here.
    UninitPlayer();
    // A second InitPlayer starts over, as the earlier handle is gone by now; the version is read
    // again because DestroyHandle set it to 0.
    m_nAPIVer = static_cast<std::uint32_t>(mpv_client_api_version());
    TXlibGuard::Install();
    // Leaves before a handle is made, so nothing has to be undone and later calls answer
    // MPV_ERROR_UNINITIALIZED.
    if (sWinHandle.empty()) {
        // No OpenGL render path: every window of the program hands over a native window.
        return pGetProcAddr ? MPV_ERROR_NOT_IMPLEMENTED : MPV_ERROR_INVALID_PARAMETER;
    }
    {
        TFPUExceptionMask cMask;
        m_hMPV = mpv_create();
    }
    if (!m_hMPV) {
        return MPV_ERROR_NOMEM;
    }
    // Asked for before mpv_initialize, so that messages from the initialisation itself are queued
    // and read once the event thread runs.
    mpv_request_log_messages(m_hMPV, mpvname::kLogLevel);
    // The options must be in place before mpv_initialize: the configuration directory and whether
    // to load it are read there, and setting them later would come too late.
    ApplyOptions(sWinHandle, sScrShotDir, sConfigDir, sLogFile, bNoLogo);
    // Follows ApplyOptions, so an option set here would replace the built-in one. The second call,
    // with false, comes when libmpv is initialised and observed.
    ProcessCmdLine(true);
    // On failure the handle stays, without reception or event thread; the next InitPlayer or
    // UninitPlayer destroys it.
    const int nResult = CheckError(mpv_initialize(m_hMPV), "mpv_initialize");
    if (nResult != 0) {
        return nResult;
    }
    // Reception and waiting time are set before the event thread exists, because its loop reads
    // both from the first round on.
    m_cReception = std::make_unique<TRtspReception>(m_hMPV);
    m_fEventWait = fEventWait;
    m_cEventThrd = std::make_unique<TMPVEventThread>(this);
    // libmpv reports an observed property once with its present value, so the cached values fill
    // without being asked for one by one.
    ObserveEngineProperties();
    ProcessCmdLine(false);
    return 0;
}

// An option that libmpv refuses is logged by CheckError and otherwise ignored: the player still
// starts, without that setting.
void TMPVBasePlayer::ApplyOptions(const std::string& sWinHandle, const std::string& sScrShotDir,
    const std::string& sConfigDir, const std::string& sLogFile, bool bNoLogo)
{
    using namespace mpvname;
    SetPropertyString(kScreenshotDirectory, sScrShotDir);
    if (!sLogFile.empty()) {
        SetPropertyString(kLogFile, sLogFile);
    }
    // Without the logo, libmpv stays idle with no on-screen controller; with it the controller is
    // on and the idle option is left as it was.
    if (bNoLogo) {
        SetPropertyString(kIdle, kYes);
        SetPropertyString(kOsc, kNo);
    } else {
        SetPropertyString(kOsc, kYes);
    }
    SetPropertyString(kForceWindow, kYes);
    SetPropertyString(kConfigDir, sConfigDir);
    SetPropertyString(kConfig, kYes);
    // At its end a file stays open on the last picture and is not paused, so no end-of-file event
    // comes. That is why ApplyPlaybackTime has to recognise the end by position.
    SetPropertyBool(kKeepOpen, true);
    SetPropertyBool(kKeepOpenPause, false);
    SetPropertyBool(kInputDefaultBindings, true);
    SetPropertyBool(kInputBuiltinBindings, false);
    // The program, not libmpv, must get mouse moves and double-clicks over the
    // picture (full screen, floating bar); with the cursor input on, the
    // embedded window swallows them.
    SetPropertyBool(kInputCursor, false);
    SetPropertyString(kResetOnNextFile, kResetOnNextFileList);
    SetPropertyString(kWid, sWinHandle);
    SetPropertyString(kVo, TVideoOutputs::Chosen());
    // Without a GPU, libmpv would turn down the software OpenGL renderer and
    // fall back to another output; in one process that fallback breaks the X
    // connection of the next player (Mesa keeps the first one's EGL display).
    // Taking the software renderer keeps every player on the same output.
    SetPropertyString(kGpuSw, kYes);
    SetPropertyString(kGpuContext, kEmbeddedGpuContext);
}

void TMPVBasePlayer::ObserveEngineProperties()
{
    using namespace mpvname;
    // The format asked for here must fit the handler in DoEventPropertyChange: a flag is read
    // through IsFlag, a double through IsDouble, and a value in another format is ignored or
    // counts as off.
    ObserveProperty(kPause, ridPause, MPV_FORMAT_FLAG);
    ObserveProperty(kMute, ridMute, MPV_FORMAT_FLAG);
    ObserveProperty(kSid, ridSid, MPV_FORMAT_INT64);
    ObserveProperty(kAid, ridAid, MPV_FORMAT_INT64);
    ObserveProperty(kVid, ridVid, MPV_FORMAT_INT64);
    ObserveProperty(kDuration, ridDuration, MPV_FORMAT_DOUBLE);
    ObserveProperty(kPlaybackTime, ridPlaybackTime, MPV_FORMAT_DOUBLE);
    ObserveProperty(kSpeed, ridSpeed, MPV_FORMAT_DOUBLE);
    ObserveProperty(kVolume, ridVolume, MPV_FORMAT_DOUBLE);
    ObserveProperty(kTrackList, ridTrackList, MPV_FORMAT_NODE);
    ObserveProperty(kAudioDevice, ridAudioDevice, MPV_FORMAT_STRING);
    ObserveProperty(kEofReached, ridEofReached, MPV_FORMAT_FLAG);
    ObserveProperty(kIdleActive, ridIdleActive, MPV_FORMAT_FLAG);
}

void TMPVBasePlayer::UninitPlayer()
{
    // The thread ends first, since its loop uses the handle and the reception until it returns.
    // The floating-point mask then covers the whole teardown. Calling this again does nothing
    // more.
    StopEventThread();
    TFPUExceptionMask cMask;
    DestroyHandle();
}

void TMPVBasePlayer::StopEventThread()
{
    if (!m_cEventThrd) {
        return;
    }
    // The request to stop goes before the wake-up: woken first, the loop could find no request yet
    // and wait another full period.
    m_cEventThrd->Terminate();
    // Wake the thread now instead of letting it wait out its period.
    if (m_hMPV) {
        mpv_wakeup(m_hMPV);
    }
    // Waits until the loop has returned, so it must not be called from a handler on the event
    // thread, which would wait for itself. NotifyFree is the variant without waiting.
    m_cEventThrd->WaitFor();
    m_cEventThrd.reset();
}

void TMPVBasePlayer::DestroyHandle()
{
    if (!m_hMPV) {
        return;
    }
    // The reception was given this handle, so it is detached while the handle still exists. The
    // object itself is freed last, because libmpv closes the streams it reads from it during
    // mpv_terminate_destroy.
    if (m_cReception) {
        m_cReception->Detach();
    }
    // Closes every stream libmpv still reads, GStreamer's included.
    mpv_terminate_destroy(m_hMPV);
    m_hMPV = nullptr;
    m_nAPIVer = 0;
    m_cReception.reset();
}

void TMPVBasePlayer::NotifyFree()
{
    // Asks the event thread to end but does not wait for it, and leaves thread and handle for
    // UninitPlayer to free.
    if (m_cEventThrd) {
        m_cEventThrd->Terminate();
        if (m_hMPV) {
            mpv_wakeup(m_hMPV);
        }
    }
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    // With the callbacks cleared, later events still refresh the cached values but reach no
    // handler. A handler already copied for a call can still run.
    m_eOnFileOpen = nullptr;
    m_eOnProgress = nullptr;
    m_eOnPropChged = nullptr;
    m_eOnErrMsg = nullptr;
    m_eOnStateChged = nullptr;
}

TMPVPlayerState TMPVBasePlayer::GetState()
{
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    return m_eState;
}

// ---------------------------------------------------------------------------
// Callbacks and cached values

#define ZELTO_CALLBACK_PROPERTY(TType, Name, Field)                                                                    \
    TType TMPVBasePlayer::Name()                                                                                       \
    {                                                                                                                  \
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);                                                         \
        return Field;                                                                                                  \
    }                                                                                                                  \
    void TMPVBasePlayer::Name(TType eHandler)                                                                          \
    {                                                                                                                  \
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);                                                         \
        Field = std::move(eHandler);                                                                                   \
    }

// Each line makes a getter and a setter. The getter returns a copy made under the lock, and the
// event code calls such copies after releasing it, so a handler may replace itself or call back
// into the player.
ZELTO_CALLBACK_PROPERTY(TMPVFileOpen, OnFileOpen, m_eOnFileOpen)
ZELTO_CALLBACK_PROPERTY(TMPVErrorMessage, OnErrorMessage, m_eOnErrMsg)
ZELTO_CALLBACK_PROPERTY(TMPVProgressEvent, OnProgress, m_eOnProgress)
ZELTO_CALLBACK_PROPERTY(TMPVPropertyChangedEvent, OnPropertyChanged, m_eOnPropChged)
ZELTO_CALLBACK_PROPERTY(TMPVStateChanged, OnStateChged, m_eOnStateChged)

#undef ZELTO_CALLBACK_PROPERTY

std::string TMPVBasePlayer::CopyText(const std::string& sText)
{
    // The parameter refers to the member itself, so the text is read under the lock. Taken by
    // value, it would be copied by the caller before the lock is held.
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    return sText;
}

std::string TMPVBasePlayer::FileName()
{
    return CopyText(m_sFileName);
}
std::string TMPVBasePlayer::CurrentVideoTrack()
{
    return CopyText(m_sCurVTrk);
}
std::string TMPVBasePlayer::CurrentAudioTrack()
{
    return CopyText(m_sCurATrk);
}
std::string TMPVBasePlayer::CurrentSubtitle()
{
    return CopyText(m_sCurSTrk);
}
std::string TMPVBasePlayer::AudioDevice()
{
    return CopyText(m_sAudioDev);
}
std::string TMPVBasePlayer::AudioDeviceList()
{
    return CopyText(m_sAudioDevList);
}

void TMPVBasePlayer::AudioDevice(const std::string& sValue)
{
    // The cached device is not touched; it follows when libmpv reports the change under
    // ridAudioDevice.
    SetPropertyString(mpvname::kAudioDevice, sValue);
}

void TMPVBasePlayer::PlaybackSpeed(double fValue)
{
    // Speeds outside the range above 0 up to 100 are dropped without an error, and the present
    // speed stays.
    if (fValue > 0 && fValue <= 100) {
        SetPropertyDouble(mpvname::kSpeed, fValue);
    }
}

void TMPVBasePlayer::Volume(double fValue)
{
    // Takes values above 0 up to 1000 and drops others, 0 included; SetVolume hands its value on
    // unchecked and returns libmpv's answer.
    if (fValue > 0 && fValue <= 1000) {
        SetPropertyDouble(mpvname::kVolume, fValue);
    }
}

// ---------------------------------------------------------------------------
// Event loop

void TMPVBasePlayer::ProcessEvents(const std::atomic<bool>* pStop)
{
    if (!m_hMPV) {
        return;
    }
    while (!pStop->load()) {
        // The event belongs to libmpv and holds until the next mpv_wait_event, so handlers copy
        // what they want to keep. When the wait runs out an MPV_EVENT_NONE comes back, which means
        // the reception's notices are taken at least once per period even when libmpv is silent.
        mpv_event* pEvent = mpv_wait_event(m_hMPV, m_fEventWait);
        TakeReceptionNotices();
        if (!pEvent) {
            continue;
        }
        // Events of the type none are left out, as a quiet player would otherwise log one for each
        // waiting period.
        if (m_bLogEvents.load() && pEvent->event_id != MPV_EVENT_NONE) {
            Log("event=" + EventIDToStr(pEvent->event_id) + "; err=" + std::to_string(pEvent->error) +
                    "; ud=" + std::to_string(pEvent->reply_userdata),
                false);
        }
        DispatchEvent(pEvent);
    }
}

void TMPVBasePlayer::DispatchEvent(mpv_event* pEvent)
{
    // The player state is set before the matching handler runs, so code called from there already
    // sees the new state. A handler's result other than 0 is logged by CheckError and does not end
    // the loop.
    void* pData = pEvent->data;
    switch (pEvent->event_id) {
    case MPV_EVENT_SHUTDOWN:
        SetPlayerState(mpsEnd);
        CheckError(DoEventShutdown(), "DoEventShutdown");
        break;
    case MPV_EVENT_LOG_MESSAGE:
        CheckError(DoEventLogMsg(static_cast<mpv_event_log_message*>(pData)), "DoEventLogMsg");
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        CheckError(
            DoEventGetPropertyReply(pEvent->error, pEvent->reply_userdata, static_cast<mpv_event_property*>(pData)),
            "DoEventGetPropertyReply");
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        CheckError(DoEventSetPropertyReply(pEvent->error, pEvent->reply_userdata), "DoEventSetPropertyReply");
        break;
    case MPV_EVENT_COMMAND_REPLY:
        // The result lies inside the event's data, so its address is formed only when there is
        // data; otherwise the handler gets nullptr.
        CheckError(DoEventCommandReply(pEvent->error, pEvent->reply_userdata,
                       pData ? &static_cast<mpv_event_command*>(pData)->result : nullptr),
            "DoEventCommandReply");
        break;
    case MPV_EVENT_START_FILE:
        CheckError(DoEventStartFile(static_cast<mpv_event_start_file*>(pData)), "DoEventStartFile");
        break;
    case MPV_EVENT_END_FILE: {
        // OpenFile sets mpsLoading before the new file replaces the old one. The old file's end
        // event then arrives during loading and must not turn that state into mpsEnd.
        const TMPVPlayerState eState = GetState();
        if (eState != mpsLoading && eState != mpsEnd) {
            SetPlayerState(mpsEnd);
        }
        CheckError(DoEventEndFile(static_cast<mpv_event_end_file*>(pData)), "DoEventEndFile");
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        // OnStateChged is therefore told of mpsPlay before DoEventFileLoaded calls OnFileOpen.
        SetPlayerState(mpsPlay);
        CheckError(DoEventFileLoaded(), "DoEventFileLoaded");
        break;
    case MPV_EVENT_CLIENT_MESSAGE:
        CheckError(DoEventClientMsg(static_cast<mpv_event_client_message*>(pData)), "DoEventClientMsg");
        break;
    case MPV_EVENT_VIDEO_RECONFIG:
        CheckError(DoEventVideoReconfig(), "DoEventVideoReconfig");
        break;
    case MPV_EVENT_SEEK:
        CheckError(DoEventSeek(), "DoEventSeek");
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        CheckError(DoEventRestart(), "DoEventRestart");
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        CheckError(DoEventPropertyChange(pEvent->reply_userdata, static_cast<mpv_event_property*>(pData)),
            "DoEventPropertyChange");
        break;
    default:
        break;
    }
}

int TMPVBasePlayer::DoEventFileLoaded()
{
    // Values of the previous file are cleared before the new ones are read. A length of -1 stands
    // for unknown and keeps the end detection in ApplyPlaybackTime off.
    m_fSpeed.store(1.0);
    m_fLenInSec.store(-1.0);
    m_fLenMax.store(0);
    double fLen = -1.0;
    // A live stream has no duration; only a failure to read one is worth a line in the log.
    const int nLenResult = GetPropertyDouble(mpvname::kDuration, fLen, false);
    if (nLenResult != MPV_ERROR_PROPERTY_UNAVAILABLE) {
        CheckError(nLenResult, std::string(kGetDoubleLabel) + mpvname::kDuration);
    }
    m_fLenInSec.store(fLen);
    // For a file of 60 s the end is taken to begin at 59.88 s. Without a positive length the limit
    // stays 0 and is not used.
    if (fLen > 0) {
        m_fLenMax.store(fLen - kEndMargin);
    }
    ReadFileName();
    // A size that cannot be read becomes 0, so the last file's size does not linger.
    // DoEventVideoReconfig later puts the display size in its place.
    std::int64_t nX = 0;
    std::int64_t nY = 0;
    GetPropertyInt64(mpvname::kWidth, nX, false);
    GetPropertyInt64(mpvname::kHeight, nY, false);
    m_nX.store(nX);
    m_nY.store(nY);
    DoVideoSizeChanged();
    CallDiscardingExceptions(OnFileOpen(), this, FileName());
    return 0;
}

// Network addresses are shown by their title when the stream has one; the
// address itself carries the password.
void TMPVBasePlayer::ReadFileName()
{
    // The name is put together in a local variable and stored in one step, so FileName returns
    // either the old or the new one. A title that is missing or empty leaves the path.
    std::string sName;
    GetPropertyString(mpvname::kPath, sName, true);
    if (sName.find("://") != std::string::npos) {
        std::string sTitle;
        if (GetPropertyString(mpvname::kMediaTitle, sTitle, false) == 0 && !sTitle.empty()) {
            sName = sTitle;
        }
    }
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    m_sFileName = sName;
}

int TMPVBasePlayer::DoEventLogMsg(mpv_event_log_message* pLog)
{
    // Takes libmpv's own lines and those TakeReceptionNotices builds from a GStreamer failure, so
    // both reach the logs and OnErrorMessage the same way.
    if (!pLog) {
        return 0;
    }
    const std::string sText = pLog->text ? pLog->text : "";
    const std::string sLevel = pLog->level ? pLog->level : "";
    // One character is no more than the line's end, so there is nothing to tell.
    if (sText.size() <= 1) {
        return 0;
    }
    const std::string sPrefix = pLog->prefix ? pLog->prefix : "";
    const bool bChosenOutput = sText.find(mpvname::kLegacyOutputWarning) != std::string::npos;
    // libmpv's level numbers fall with severity, so this takes warnings, errors and fatal lines.
    // Newlines at the end are cut for the hook; a text of nothing but newlines becomes empty, as
    // npos + 1 is 0.
    if (pLog->log_level <= MPV_LOG_LEVEL_WARN && !bChosenOutput) {
        // The reason a camera stays black; the application's log is where a user can read it.
        ToLogHook(
            pLog->log_level != MPV_LOG_LEVEL_WARN, sPrefix + ": " + sText.substr(0, sText.find_last_not_of('\n') + 1));
    }
    // The prefix must match whole and the text only at its start, so whatever follows that wording
    // does not matter.
    const bool bNoStreams = sPrefix == mpvname::kPlayerLogPrefix &&
        sText.compare(0, std::strlen(mpvname::kNoStreamsLine), mpvname::kNoStreamsLine) == 0;
    // Other warnings stop here, after the hook has had them; the line about missing streams goes
    // on and is reported as an error whatever its level.
    if (sLevel == "warn" && !bNoStreams) {
        return 0;
    }
    Log("MPV: prefix=" + sPrefix + ", loglevel=" + std::to_string(pLog->log_level) + ", level=" + sLevel +
            ", msg=" + sText,
        false);
    if (sLevel == "error" || bNoStreams) {
        CallDiscardingExceptions(OnErrorMessage(), this, sPrefix, static_cast<std::int32_t>(pLog->log_level), sText);
    }
    return 0;
}

int TMPVBasePlayer::DoEventClientMsg(mpv_event_client_message* pMsg)
{
    // A message without data has no arguments to log, and a null argument is logged as an empty
    // text.
    for (int i = 0; pMsg && i < pMsg->num_args; ++i) {
        Log("MPV clientmsg[" + std::to_string(i) + "]=" + (pMsg->args[i] ? pMsg->args[i] : ""), false);
    }
    return 0;
}

int TMPVBasePlayer::DoEventVideoReconfig()
{
    std::int64_t nX = 0;
    std::int64_t nY = 0;
    // Without a picture the display size cannot be read: the stored width stays and
    // DoVideoSizeChanged is not called.
    if (GetPropertyInt64(mpvname::kDWidth, nX, false) != 0) {
        return 0;
    }
    m_nX.store(nX);
    if (GetPropertyInt64(mpvname::kDHeight, nY, false) != 0) {
        return 0;
    }
    m_nY.store(nY);
    DoVideoSizeChanged();
    return 0;
}

int TMPVBasePlayer::DoEventPropertyChange(std::uint64_t nID, mpv_event_property* pProp)
{
    // The cached value is refreshed first and NotifyPropertyChanged called last, so a handler that
    // asks the player finds the new value. Ids not listed here, from a caller's own observations,
    // go straight to the handler.
    if (!pProp) {
        return 0;
    }
    switch (nID) {
    case ridPlaybackTime:
        ApplyPlaybackTime(pProp);
        break;
    case ridPause:
        ApplyPause(pProp);
        break;
    case ridVolume:
        ReadDoubleOrZero(pProp, m_fVol);
        break;
    case ridMute:
        // A mute property without a value counts as not muted; the two flags below follow the same
        // rule.
        m_bMute.store(IsFlag(pProp) && *static_cast<int*>(pProp->data) != 0);
        break;
    case ridEofReached:
        m_bEofReached.store(IsFlag(pProp) && *static_cast<int*>(pProp->data) != 0);
        break;
    case ridIdleActive:
        m_bIdleActive.store(IsFlag(pProp) && *static_cast<int*>(pProp->data) != 0);
        break;
    case ridAid:
    case ridVid:
    case ridSid:
    case ridAudioDevice:
    case ridAudioDeviceList: {
        // The text is worked out before the lock is taken, so the lock covers just the choice of
        // the member and the assignment. A track that has no number to report comes out as an
        // empty text.
        const std::string sText = PropertyValueText(pProp);
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
        std::string& sTarget = nID == ridAid ? m_sCurATrk
            : nID == ridVid                  ? m_sCurVTrk
            : nID == ridSid                  ? m_sCurSTrk
            : nID == ridAudioDevice          ? m_sAudioDev
                                             : m_sAudioDevList;
        sTarget = sText;
        break;
    }
    case ridDuration:
        ApplyDuration(pProp);
        break;
    case ridTrackList:
        ApplyTrackList(pProp);
        break;
    case ridSpeed:
        ReadDoubleOrZero(pProp, m_fSpeed);
        break;
    default:
        break;
    }
    NotifyPropertyChanged(nID, pProp);
    return 0;
}

// The end of a file is recognised by its position, and only when the media has
// a duration: a live stream has none and would otherwise count as ended the
// moment it starts to play.
void TMPVBasePlayer::ApplyPlaybackTime(mpv_event_property* pProp)
{
    // State, position and handler are gathered under the lock and used after it. SetPlayerState
    // comes last, so the progress handler hears of the final position before the state handler
    // hears of the end.
    TMPVPlayerState eState;
    TMPVProgressEvent eHandler;
    double fCur;
    {
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
        ReadDoubleOrZero(pProp, m_fCurSec);
        fCur = m_fCurSec.load();
        const double fLenMax = m_fLenMax.load();
        eState = m_eState;
        // A live stream's "duration" is only how far it has been received, which the position
        // keeps touching: it has no end to reach.
        if (m_fLenInSec.load() > 0 && !m_bLive.load()) {
            // With a file of 60 s the limit is 59.88 s: a playing file at 59.9 s counts as ended,
            // and it counts as playing again below 59.78 s. The gap keeps the state from switching
            // to and fro at the limit. A paused or loading player is left as it is.
            if (eState == mpsPlay && fCur >= fLenMax) {
                eState = mpsEnd;
            } else if (eState == mpsEnd && fCur < fLenMax - kReplayMargin) {
                eState = mpsPlay;
            }
        }
        eHandler = m_eOnProgress;
    }
    CallDiscardingExceptions(eHandler, this, fCur, m_fLenInSec.load());
    SetPlayerState(eState);
}

void TMPVBasePlayer::ApplyPause(mpv_event_property* pProp)
{
    TMPVPlayerState eState = GetState();
    // Going on leads to mpsPlay from mpsPause alone. OpenFile clears the pause while the state is
    // mpsLoading, and that must not pass for playing before the file is loaded.
    const bool bPaused = IsFlag(pProp) && *static_cast<int*>(pProp->data) != 0;
    if (bPaused) {
        eState = mpsPause;
    } else if (eState == mpsPause) {
        eState = mpsPlay;
    }
    SetPlayerState(eState);
}

void TMPVBasePlayer::ApplyDuration(mpv_event_property* pProp)
{
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    // A duration that is gone clears both values, and a length of 0 turns the end detection in
    // ApplyPlaybackTime off. Length and limit are changed together under the lock that method
    // reads them with.
    if (pProp->format == MPV_FORMAT_NONE) {
        m_fLenInSec.store(0);
        m_fLenMax.store(0);
    } else if (IsDouble(pProp)) {
        const double fLen = *static_cast<double*>(pProp->data);
        m_fLenInSec.store(fLen);
        m_fLenMax.store(fLen - kEndMargin);
    }
}

void TMPVBasePlayer::ApplyTrackList(mpv_event_property* pProp)
{
    if (pProp->format != MPV_FORMAT_NODE || !pProp->data) {
        return;
    }
    // The node is turned into an object of our own before the lock is taken. The raw node belongs
    // to libmpv's event, unlike the one GetPropertyNode asks for, hence the other second argument
    // there.
    TMPVNode cNode;
    cNode.LoadFromMPVNode(static_cast<mpv_node*>(pProp->data), false);
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    // The list is loaded under the lock because CopyTrackInfoList and SetTrack read it from the
    // caller's thread. A list that cannot be read must not end the event loop.
    try {
        m_cTrackList.LoadFromNode(cNode);
    } catch (...) {
    }
}

void TMPVBasePlayer::NotifyPropertyChanged(std::uint64_t nID, mpv_event_property* pProp)
{
    const TMPVPropertyChangedEvent eHandler = OnPropertyChanged();
    if (!eHandler) {
        return;
    }
    // For a string libmpv's data points to a char pointer, while the handler gets the characters
    // directly, in a copy that lasts for the call. Other formats are passed as libmpv's own data,
    // which the handler must not keep either.
    if (pProp->format == MPV_FORMAT_STRING && pProp->data) {
        const char* sValue = *static_cast<char**>(pProp->data);
        std::string sCopy = sValue ? sValue : "";
        CallDiscardingExceptions(eHandler, this, nID, pProp->format, static_cast<void*>(sCopy.data()));
    } else {
        CallDiscardingExceptions(eHandler, this, nID, pProp->format, pProp->data);
    }
}

std::string TMPVBasePlayer::PropertyValueText(mpv_event_property* pProp)
{
    // Gives the forms SetTrack and the cached texts use: track number 2 becomes "2", a set flag
    // "1", and a property without a value an empty text.
    if (!pProp->data) {
        return "";
    }
    switch (pProp->format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING: {
        const char* sValue = *static_cast<char**>(pProp->data);
        return sValue ? sValue : "";
    }
    case MPV_FORMAT_FLAG:
        return *static_cast<int*>(pProp->data) != 0 ? "1" : "0";
    case MPV_FORMAT_INT64:
        return std::to_string(*static_cast<std::int64_t*>(pProp->data));
    case MPV_FORMAT_DOUBLE:
        return FormatNumber(*static_cast<double*>(pProp->data));
    case MPV_FORMAT_NODE: {
        TMPVNode cNode;
        cNode.LoadFromMPVNode(static_cast<mpv_node*>(pProp->data), false);
        return cNode.ValueText();
    }
    default:
        return "";
    }
}

// ---------------------------------------------------------------------------
// State

void TMPVBasePlayer::SetPlayerState(TMPVPlayerState eState)
{
    // The comparison and the change happen under one lock, so two threads setting the same state
    // cause one notice. The notice goes out after this guard is released.
    bool bChanged = false;
    {
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
        if (eState != m_eState) {
            m_eState = eState;
            bChanged = true;
        }
    }
    if (bChanged) {
        DoStateChanged();
    }
}

void TMPVBasePlayer::DoStateChanged()
{
    TMPVStateChanged eHandler;
    TMPVPlayerState eState;
    {
        // The state is read again here, so the handler gets the latest one if another thread has
        // changed it meanwhile. The position is refreshed as well; without a file the query fails
        // quietly and the old position stays.
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
        eHandler = m_eOnStateChged;
        eState = m_eState;
        double fPos = 0;
        if (GetPropertyDouble(mpvname::kTimePos, fPos, false) == 0) {
            m_fCurSec.store(fPos);
        }
    }
    CallDiscardingExceptions(eHandler, this, eState);
}

int TMPVBasePlayer::CheckError(int nResult, const std::string& sLabel, bool bRaise)
{
    // Whatever is not 0 counts as a failure, so calls that answer with a count must map it first,
    // as UnobserveProperty does. Label "mpv_command" with result -12 is logged as
    // "mpv_command=-12", and written to both logs before an exception is thrown.
    if (nResult != 0) {
        const std::string sText = sLabel + "=" + std::to_string(nResult);
        Log(sText, true);
        ToLogHook(true, sText);
        if (bRaise) {
            throw TMPVException(sText);
        }
    }
    return nResult;
}

std::string TMPVBasePlayer::EventIDToStr(int nID)
{
    // Serves the event log; an event not named here appears as its number, so it can still be told
    // apart.
    switch (nID) {
    case MPV_EVENT_NONE:
        return "None";
    case MPV_EVENT_SHUTDOWN:
        return "Shutdown";
    case MPV_EVENT_LOG_MESSAGE:
        return "LogMsg";
    case MPV_EVENT_GET_PROPERTY_REPLY:
        return "GetPropReply";
    case MPV_EVENT_SET_PROPERTY_REPLY:
        return "SetPropReply";
    case MPV_EVENT_COMMAND_REPLY:
        return "CmdReply";
    case MPV_EVENT_START_FILE:
        return "StartFile";
    case MPV_EVENT_END_FILE:
        return "EndFile";
    case MPV_EVENT_FILE_LOADED:
        return "FileLoaded";
    case MPV_EVENT_IDLE:
        return "Idle";
    case MPV_EVENT_TICK:
        return "Tick";
    case MPV_EVENT_CLIENT_MESSAGE:
        return "ClientMsg";
    case MPV_EVENT_VIDEO_RECONFIG:
        return "VideoRecfg";
    case MPV_EVENT_AUDIO_RECONFIG:
        return "AudioRecfg";
    case MPV_EVENT_SEEK:
        return "Seek";
    case MPV_EVENT_PLAYBACK_RESTART:
        return "PlayRestart";
    case MPV_EVENT_PROPERTY_CHANGE:
        return "PropChg";
    case MPV_EVENT_QUEUE_OVERFLOW:
        return "QueOverflow";
    case MPV_EVENT_HOOK:
        return "Hook";
    default:
        return std::to_string(nID);
    }
}

std::string TMPVBasePlayer::FormatNumber(double fValue)
{
    // std::to_chars ignores the locale, so libmpv gets a decimal point even where the system
    // writes a comma. Fifteen digits hide rounding noise: 0.1 + 0.2 gives "0.3", and 90.0 gives
    // "90".
    char yBuf[64];
    const auto cRes = std::to_chars(yBuf, yBuf + sizeof(yBuf), fValue, std::chars_format::general, 15);
    return std::string(yBuf, cRes.ptr);
}

// Wraps the text in double quotes so libmpv takes it as one argument.
std::string TMPVBasePlayer::QuoteText(const std::string& sText)
{
    // say "hi" becomes "say \"hi\"". Backslashes are escaped too, since one at the end of the text
    // would otherwise cancel the closing quote.
    std::string sQuoted = "\"";
    for (const char c : sText) {
        if (c == '\\' || c == '"') {
            sQuoted += '\\';
        }
        sQuoted += c;
    }
    return sQuoted + "\"";
}

std::string TMPVBasePlayer::AssText(const std::string& sText)
{
    // Makes text harmless to libmpv's ASS renderer: an opening brace would start a style tag and
    // is escaped, and a line break would split the text into a second event and becomes a space.
    std::string sAss;
    for (const char c : sText) {
        if (c == '{') {
            sAss += "\\{";
        } else if (c == '\\') {
            // A word joiner after it, so that it starts no escape.
            sAss += "\\\u2060";
        } else if (c == '\n') {
            sAss += ' ';
        } else {
            sAss += c;
        }
    }
    return sAss;
}

// ---------------------------------------------------------------------------
// Typed property access

int TMPVBasePlayer::GetProperty(
    const std::string& sName, mpv_format eFmt, void* pData, bool bLogError, const char* sLabel)
{
    // All typed getters come through here. Callers pass bLogError as false where a missing value
    // is normal, such as a size before the first picture. Positive answers are turned into 0, so 0
    // is the one value for success.
    if (!m_hMPV) {
        return MPV_ERROR_UNINITIALIZED;
    }
    const int nResult = mpv_get_property(m_hMPV, sName.c_str(), eFmt, pData);
    if (nResult < 0 && bLogError) {
        CheckError(nResult, sLabel + sName);
    }
    return nResult < 0 ? nResult : 0;
}

// Value is written on success alone, here and in the other typed getters, so a caller's default
// survives a failure; GetLoop relies on it.
int TMPVBasePlayer::GetPropertyBool(const std::string& sName, bool& Value, bool bLogError)
{
    int nFlag = 0;
    const int nResult = GetProperty(sName, MPV_FORMAT_FLAG, &nFlag, bLogError, "mpv_get_property(bool): ");
    if (nResult == 0) {
        Value = nFlag != 0;
    }
    return nResult;
}

int TMPVBasePlayer::GetPropertyInt64(const std::string& sName, std::int64_t& Value, bool bLogError)
{
    std::int64_t nValue = 0;
    const int nResult = GetProperty(sName, MPV_FORMAT_INT64, &nValue, bLogError, "mpv_get_property(i64): ");
    if (nResult == 0) {
        Value = nValue;
    }
    return nResult;
}

int TMPVBasePlayer::GetPropertyDouble(const std::string& sName, double& Value, bool bLogError)
{
    double fValue = 0;
    const int nResult = GetProperty(sName, MPV_FORMAT_DOUBLE, &fValue, bLogError, kGetDoubleLabel);
    if (nResult == 0) {
        Value = fValue;
    }
    return nResult;
}

int TMPVBasePlayer::GetPropertyString(const std::string& sName, std::string& Value, bool bLogError)
{
    // While GStreamer records, libmpv's own property is empty, so the reception is asked for the
    // file first. With no recording there, libmpv's answer counts.
    if (sName == mpvname::kStreamRecord && m_cReception) {
        if (std::string sFile = m_cReception->Recording(); !sFile.empty()) {
            Value = sFile;
            return 0;
        }
    }
    char* sValue = nullptr;
    const int nResult = GetProperty(sName, MPV_FORMAT_STRING, &sValue, bLogError, "mpv_get_property(str): ");
    // On success libmpv hands over a string of its own allocation, which has to go back through
    // mpv_free after the copy.
    if (nResult == 0) {
        Value = sValue ? sValue : "";
        mpv_free(sValue);
    }
    return nResult;
}

int TMPVBasePlayer::GetPropertyNode(const std::string& sName, TMPVNode& cNode, bool bLogError)
{
    mpv_node cRaw{};
    const int nResult = GetProperty(sName, MPV_FORMAT_NODE, &cRaw, bLogError, "mpv_get_property(node): ");
    if (nResult == 0) {
        // The contents were allocated for this call and are the caller's to release, which the
        // second argument settles.
        cNode.LoadFromMPVNode(&cRaw, true);
    }
    return nResult;
}

int TMPVBasePlayer::SetProperty(
    const std::string& sName, mpv_format eFmt, void* pData, std::uint64_t nID, const char* sLabel)
{
    // With id 0 the call waits for libmpv and returns the real result. With another id it returns
    // once the request is queued, and the outcome arrives as MPV_EVENT_SET_PROPERTY_REPLY under
    // that id. libmpv copies the value before returning, so callers may pass the address of a
    // local variable.
    if (!m_hMPV) {
        return MPV_ERROR_UNINITIALIZED;
    }
    const int nResult = nID == 0 ? mpv_set_property(m_hMPV, sName.c_str(), eFmt, pData)
                                 : mpv_set_property_async(m_hMPV, nID, sName.c_str(), eFmt, pData);
    return CheckError(nResult, sLabel);
}

int TMPVBasePlayer::SetPropertyBool(const std::string& sName, bool Value, std::uint64_t nID)
{
    // MPV_FORMAT_FLAG wants the address of an int; a bool is smaller, and libmpv would read past
    // it.
    int nFlag = Value ? 1 : 0;
    return SetProperty(
        sName, MPV_FORMAT_FLAG, &nFlag, nID, nID == 0 ? "mpv_set_property(bool)" : "mpv_set_property_async(bool)");
}

int TMPVBasePlayer::SetPropertyInt64(const std::string& sName, std::int64_t Value, std::uint64_t nID)
{
    return SetProperty(
        sName, MPV_FORMAT_INT64, &Value, nID, nID == 0 ? "mpv_set_property(i64)" : "mpv_set_property_async(i64)");
}

int TMPVBasePlayer::SetPropertyDouble(const std::string& sName, double Value, std::uint64_t nID)
{
    return SetProperty(
        sName, MPV_FORMAT_DOUBLE, &Value, nID, nID == 0 ? "mpv_set_property(dbl)" : "mpv_set_property_async(dbl)");
}

int TMPVBasePlayer::SetPropertyString(const std::string& sName, const std::string& sValue, std::uint64_t nID)
{
    if (sName == mpvname::kStreamRecord && m_cReception) {
        // A stream GStreamer receives is recorded there: libmpv's recorder would give its frames
        // no decoding times.
        return RecordWithLibmpv(m_cReception->Record(sValue) ? std::string() : sValue, nID);
    }
    // For MPV_FORMAT_STRING libmpv expects the address of a char pointer, not the characters
    // themselves.
    const char* sText = sValue.c_str();
    return SetProperty(
        sName, MPV_FORMAT_STRING, &sText, nID, nID == 0 ? "mpv_set_property(str)" : "mpv_set_property_async(str)");
}

int TMPVBasePlayer::RecordWithLibmpv(const std::string& sFile, std::uint64_t nID)
{
    // Set again, the same name would start the file anew.
    char* sNow = nullptr;
    // An empty name on both sides counts as the same, so ending a recording that is not running
    // does nothing. When the present name cannot be read, the new one is set all the same.
    if (m_hMPV && mpv_get_property(m_hMPV, mpvname::kStreamRecord, MPV_FORMAT_STRING, &sNow) == 0) {
        const bool bSame = sFile == (sNow ? sNow : "");
        mpv_free(sNow);
        if (bSame) {
            return 0;
        }
    }
    const char* sText = sFile.c_str();
    return SetProperty(mpvname::kStreamRecord, MPV_FORMAT_STRING, &sText, nID,
        nID == 0 ? "mpv_set_property(str)" : "mpv_set_property_async(str)");
}

int TMPVBasePlayer::SetOptionString(const std::string& sName, const std::string& sValue)
{
    if (!m_hMPV) {
        return MPV_ERROR_UNINITIALIZED;
    }
    return CheckError(mpv_set_option_string(m_hMPV, sName.c_str(), sValue.c_str()), "mpv_set_option_string()");
}

int TMPVBasePlayer::ObserveProperty(const std::string& sName, std::uint64_t nID, mpv_format eFmt)
{
    // Gives libmpv the id and format with which later changes come back to DoEventPropertyChange.
    // An observation lasts until UnobserveProperty or the end of the handle.
    if (!m_hMPV) {
        return MPV_ERROR_UNINITIALIZED;
    }
    return CheckError(mpv_observe_property(m_hMPV, nID, sName.c_str(), eFmt), "mpv_observe_property");
}

int TMPVBasePlayer::ObservePropertyBool(const std::string& sName, std::uint64_t nID)
{
    return ObserveProperty(sName, nID, MPV_FORMAT_FLAG);
}

int TMPVBasePlayer::ObservePropertyInt64(const std::string& sName, std::uint64_t nID)
{
    return ObserveProperty(sName, nID, MPV_FORMAT_INT64);
}

int TMPVBasePlayer::ObservePropertyDouble(const std::string& sName, std::uint64_t nID)
{
    return ObserveProperty(sName, nID, MPV_FORMAT_DOUBLE);
}

int TMPVBasePlayer::ObservePropertyString(const std::string& sName, std::uint64_t nID)
{
    return ObserveProperty(sName, nID, MPV_FORMAT_STRING);
}

// Removes every observation made under the id. With one of the built-in ids the cached value
// behind it would no longer follow libmpv.
int TMPVBasePlayer::UnobserveProperty(std::uint64_t nID)
{
    if (!m_hMPV) {
        return MPV_ERROR_UNINITIALIZED;
    }
    // libmpv answers with the number of observations removed; only a negative value is a failure.
    const int nResult = mpv_unobserve_property(m_hMPV, nID);
    return nResult < 0 ? CheckError(nResult, "mpv_unobserve_property") : 0;
}

// ---------------------------------------------------------------------------
// Commands

int TMPVBasePlayer::Command(const std::vector<std::string>& yCmds, std::uint64_t nID)
{
    // Empty elements are dropped, so callers can pass an optional argument as "": {"loadfile",
    // address, ""} goes out as two arguments. An argument that is meant to be empty cannot be sent
    // this way.
    std::vector<std::string> cCmds;
    for (const std::string& sCmd : yCmds) {
        if (!sCmd.empty()) {
            cCmds.push_back(sCmd);
        }
    }
    return CommandList(cCmds, nID);
}

int TMPVBasePlayer::CommandList(const std::vector<std::string>& cCmds, std::uint64_t nID)
{
    if (!m_hMPV) {
        return MPV_ERROR_UNINITIALIZED;
    }
    if (cCmds.empty()) {
        return MPV_ERROR_INVALID_PARAMETER;
    }
    std::vector<const char*> yArgs;
    // Running out of memory for the argument array is reported as libmpv's own error code, so
    // callers have one kind of result to check.
    try {
        yArgs.reserve(cCmds.size() + 1);
    } catch (const std::bad_alloc&) {
        return MPV_ERROR_NOMEM;
    }
    // Empty elements take no slot, so the array stays packed.
    for (const std::string& sCmd : cCmds) {
        if (!sCmd.empty()) {
            // The array holds pointers into cCmds, which stays alive and unchanged until libmpv
            // has taken the command.
            yArgs.push_back(sCmd.c_str());
        }
    }
    // libmpv finds the end of the argument list by this null pointer.
    yArgs.push_back(nullptr);
    // As with properties, id 0 waits for the result; another id queues the command, and its
    // outcome comes as MPV_EVENT_COMMAND_REPLY.
    if (nID == 0) {
        return CheckError(mpv_command(m_hMPV, yArgs.data()), "mpv_command");
    }
    return CheckError(mpv_command_async(m_hMPV, nID, yArgs.data()), "mpv_command_async");
}

int TMPVBasePlayer::CommandStr(const std::string& sCmd)
{
    // libmpv parses this text itself, with quotes and "${...}" expansion. Text from elsewhere
    // belongs in CommandList, or has to be quoted and sent raw as ShowText does.
    if (!m_hMPV) {
        return MPV_ERROR_UNINITIALIZED;
    }
    return CheckError(mpv_command_string(m_hMPV, sCmd.c_str()), "mpv_command_string");
}

// ---------------------------------------------------------------------------
// Playback

int TMPVBasePlayer::OpenFile(const std::string& sFullName, bool bReset)
{
    // Set before the load command, so that the end event of the file being replaced is recognised
    // in DispatchEvent and ignored.
    SetPlayerState(mpsLoading);
    m_bReceptionEnded.store(false);
    // A live stream takes its options for this one file; libmpv restores the previous values
    // when the next file starts. ("replace" is also libmpv's default without the flag.)
    std::string sLiveOptions = TLiveProfile::FileOptions(sFullName);
    // Known before libmpv starts to load, so the first position reports of a live stream already
    // skip the end detection.
    m_bLive.store(!sLiveOptions.empty());
    HideIdleScreen();
    int nResult = 0;
    std::string sWhy;
    {
        // With the lock, a late request to read an earlier address with libmpv finds it replaced.
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
        // The reception answers with another address when GStreamer is to receive the stream. With
        // the same address libmpv reads it itself, and sWhy may hold the reason for the log.
        const std::string sAddress = m_cReception ? m_cReception->Address(sFullName, sWhy) : sFullName;
        // What libmpv then reads is the stream TLiveMatroska writes, so its Matroska demuxer is
        // named outright instead of being probed for. The leading comma needs sLiveOptions to hold
        // something already, as it does for an RTSP address.
        if (sAddress != sFullName) {
            // The path taken is logged once GStreamer delivers, or libmpv takes over.
            sLiveOptions += std::string(",") + mpvname::kDemuxer + "=" + mpvname::kDemuxerMkv + "," +
                mpvname::kDemuxerMkvProbeStartTime + "=" + mpvname::kNo;
        }
        if (m_cReception) {
            // A recording goes on with the new stream, by whichever side receives it.
            const std::string sRecordFile = m_cReception->RecordFile();
            RecordWithLibmpv(m_cReception->Record(sRecordFile) ? std::string() : sRecordFile, 0);
        }
        // The option list comes after the flag, so a live stream has to name "replace" even when
        // bReset is false. Without options an empty flag is dropped by Command.
        nResult = sLiveOptions.empty() ? Command({mpvname::kLoadFile, sAddress, bReset ? mpvname::kReplace : ""})
                                       : Command({mpvname::kLoadFile, sAddress, mpvname::kReplace, sLiveOptions});
    }
    if (!sWhy.empty()) {
        LogPath("rtsp: libmpv reads " + TRtspReception::Masked(sFullName) + ": " + sWhy);
    }
    // The pause property outlasts a file, so a player paused before would open the new one
    // standing still. The result returned is that of the load command alone.
    SetPropertyBool(mpvname::kPause, false);
    return nResult;
}

void TMPVBasePlayer::LogPath(const std::string& sText)
{
    // For lines that are no errors but should appear in the player's log and in the application's
    // as well.
    Log(sText, false);
    ToLogHook(false, sText);
}

// What the current GStreamer stream has to say, on the event thread: its failures as the lines
// libmpv's own reading would log, and the request to read the address with libmpv after all.
void TMPVBasePlayer::TakeReceptionNotices()
{
    if (!m_cReception) {
        return;
    }
    // A notice carries the number of its stream, as it may be read after another address was
    // opened. Lines for the log are written in either case, so they are dealt with before that
    // check.
    for (const TRtspReception::TPending& cPending : m_cReception->Take()) {
        const TGstRtspSource::TNotice& cNotice = cPending.cNotice;
        if (cNotice.eKind == TGstRtspSource::TNotice::nkLog) {
            LogPath(cNotice.sText);
            continue;
        }
        std::string sUrl;
        {
            // OpenFile and Stop change the current stream under the same lock. Holding it from the
            // check to the command keeps a late notice from bringing back an address that was
            // replaced or stopped.
            std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
            sUrl = m_cReception->CurrentUrl(cPending.nStream);
            if (!sUrl.empty() && cNotice.eKind == TGstRtspSource::TNotice::nkRecordFailed) {
                // As libmpv's recorder does on a failure: nothing is recorded any more.
                m_cReception->RecordFailed(cPending.nStream);
                RecordWithLibmpv(std::string(), 0);
                continue;
            }
            // The real address is loaded with options made afresh, without the Matroska ones
            // OpenFile added. libmpv gets the recording's name before that, so the recording
            // continues with the new stream.
            if (!sUrl.empty() && cNotice.eKind == TGstRtspSource::TNotice::nkFallback) {
                m_cReception->Forget();
                RecordWithLibmpv(m_cReception->RecordFile(), 0);
                Command({mpvname::kLoadFile, sUrl, mpvname::kReplace, TLiveProfile::FileOptions(sUrl)});
            }
        }
        if (sUrl.empty()) {
            continue; // replaced meanwhile
        }
        // Sets a flag and nothing else: libmpv may still be playing what it has, and its own end
        // event changes the state. OpenFile clears the flag.
        if (cNotice.eKind == TGstRtspSource::TNotice::nkEnded) {
            m_bReceptionEnded.store(true);
            continue;
        }
        if (cNotice.eKind == TGstRtspSource::TNotice::nkReceiving) {
            LogPath("rtsp: GStreamer receives " + TRtspReception::Masked(sUrl));
            continue;
        }
        if (cNotice.eKind == TGstRtspSource::TNotice::nkFallback) {
            LogPath("rtsp: libmpv reads " + TRtspReception::Masked(sUrl) + ": " + cNotice.sText);
            continue;
        }
        // What is left is an error line. It borrows the notice's strings, which outlive the call,
        // and sets level as text and as number, because DoEventLogMsg tests both.
        mpv_event_log_message cLine{};
        cLine.prefix = cNotice.sPrefix.c_str();
        cLine.level = "error";
        cLine.text = cNotice.sText.c_str();
        cLine.log_level = MPV_LOG_LEVEL_ERROR;
        DoEventLogMsg(&cLine);
    }
}

// libmpv's idle screen invites, in English, to drop files; a camera that is connecting or has failed
// and a file that cannot be played show their own text instead.
void TMPVBasePlayer::HideIdleScreen()
{
    // The setting is appended to a list option and holds for later files too, so it is sent once
    // per player.
    if (!m_bIdleScreen) {
        return;
    }
    m_bIdleScreen = false;
    Command({mpvname::kChangeList, mpvname::kScriptOpts, mpvname::kAppend, mpvname::kOscIdleScreenOff});
}

int TMPVBasePlayer::Pause()
{
    // The state does not change here; ApplyPause sets mpsPause when libmpv reports the property.
    return SetPropertyBool(mpvname::kPause, true);
}

int TMPVBasePlayer::Resume()
{
    return SetPropertyBool(mpvname::kPause, false);
}

int TMPVBasePlayer::Stop()
{
    // A stream stopped while GStreamer handed it over to libmpv stays stopped.
    {
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
        if (m_cReception) {
            m_cReception->Forget();
        }
    }
    return CommandStr(mpvname::kStop);
}

int TMPVBasePlayer::Seek(double fPos, bool bRelative)
{
    // A relative position counts in seconds from the present one, so -10 goes back ten seconds; an
    // absolute one counts from the start.
    const int nResult =
        Command({mpvname::kSeek, FormatNumber(fPos), bRelative ? mpvname::kRelative : mpvname::kAbsolute});
    double fCur = 0;
    // Refreshes the cached position at once rather than with the next playback-time event. If it
    // cannot be read, the old one stays.
    if (GetPropertyDouble(mpvname::kTimePos, fCur, false) == 0) {
        m_fCurSec.store(fCur);
    }
    return nResult;
}

int TMPVBasePlayer::SetMute(bool bMute)
{
    return SetPropertyBool(mpvname::kMute, bMute);
}

bool TMPVBasePlayer::GetMute()
{
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    return m_bMute.load();
}

int TMPVBasePlayer::SetVolume(double fVol)
{
    // Turning the volume up while muted ends the mute, judged by the cached flag. A volume of 0
    // leaves it on.
    if (m_bMute.load() && fVol > 0) {
        SetMute(false);
    }
    return SetPropertyDouble(mpvname::kVolume, fVol);
}

double TMPVBasePlayer::GetVolume()
{
    // Asks libmpv rather than the cache; -1 means that the volume could not be read.
    double fVol = -1.0;
    if (GetPropertyDouble(mpvname::kVolume, fVol, true) != 0) {
        return -1.0;
    }
    return fVol;
}

int TMPVBasePlayer::SetHardwareDecoding(const std::string& sMode)
{
    return SetPropertyString(mpvname::kHwdec, sMode);
}

int TMPVBasePlayer::ShowText(const std::string& sText, int nDuration, std::uint64_t nID)
{
    // The duration is in milliseconds. An id needs the list form, because CommandStr has no
    // variant that waits for a reply.
    if (nID != 0) {
        // A command given as a list expands no "${...}" either.
        return Command({mpvname::kShowText, sText, std::to_string(nDuration)}, nID);
    }
    // A title may hold "${...}" (a camera named so); expanded, it could show the address with its password.
    return CommandStr(std::string(mpvname::kRawPrefix) + " " + mpvname::kShowText + "  " + QuoteText(sText) + "  " +
        std::to_string(nDuration));
}

// The overlay's number is fixed, so a second call replaces the first text. AssText treats the
// caller's text alone; the style tags in front of it must stay active.
int TMPVBasePlayer::ShowCornerText(const std::string& sText, std::uint64_t nID)
{
    // Overlay 1 of this player: smaller than ShowText's lines, and away from them in the top-left corner.
    return CommandList({mpvname::kOsdOverlay, "1", mpvname::kAssEvents, "{\\an1\\fs36\\bord2}" + AssText(sText)}, nID);
}

int TMPVBasePlayer::ScreenShotToFile(const std::string& sFileName, const std::string& sFlags)
{
    // Without a name libmpv picks one itself in the screenshot directory set by ApplyOptions.
    // Empty flags are dropped by Command, which leaves libmpv's default.
    if (!sFileName.empty()) {
        return Command({mpvname::kScreenshotToFile, sFileName, sFlags});
    }
    return Command({mpvname::kScreenshot, sFlags});
}

// ---------------------------------------------------------------------------
// Picture, timing, loop

int TMPVBasePlayer::RotateVideo(int nValue)
{
    // The angle is in degrees, clockwise; libmpv checks the range and its error is returned.
    return SetPropertyInt64(mpvname::kVideoRotate, nValue);
}
int TMPVBasePlayer::GetRotate(double& fValue)
{
    return GetPropertyDouble(mpvname::kVideoRotate, fValue, true);
}

int TMPVBasePlayer::FlipVideo(int nFlip)
{
    // 1 flips top to bottom, 2 left to right, and another value clears the filter. The whole video
    // filter list is set, so other filters in it are lost.
    const char* sFilter = nFlip == 1 ? mpvname::kVFlip : nFlip == 2 ? mpvname::kHFlip : "";
    return SetPropertyString(mpvname::kVf, sFilter);
}

// What libmpv 0.35 still answers for its old "video-aspect", which warns in every player that reads it.
int TMPVBasePlayer::GetVideoAspect(std::string& sValue)
{
    using namespace mpvname;
    std::string sChosen;
    const int nResult = GetPropertyString(kVideoAspectOverride, sChosen, false);
    if (nResult != 0) {
        return nResult;
    }
    double fChosen = 0;
    // A text that is no number leaves fChosen at 0, and like a negative value this means that no
    // ratio was chosen. A chosen ratio is returned as libmpv wrote it.
    std::from_chars(sChosen.data(), sChosen.data() + sChosen.size(), fChosen);
    sValue = sChosen;
    if (fChosen > 0) {
        return 0;
    }
    // Both sides must be readable and above 0, which also rules out a division by zero below.
    const auto ReadSize = [this](const char* sWidth, const char* sHeight, std::int64_t& nW, std::int64_t& nH) {
        return GetPropertyInt64(sWidth, nW, false) == 0 && GetPropertyInt64(sHeight, nH, false) == 0 && nW > 0 &&
            nH > 0;
    };
    std::int64_t nW = 0;
    std::int64_t nH = 0;
    // The size of the decoded picture goes first; the size the demuxer found helps until there is
    // one. 1920 by 1080 gives "1.777778". With neither, sValue keeps the override's text and the
    // result is still 0.
    if (ReadSize(kVideoParamsDWidth, kVideoParamsDHeight, nW, nH) ||
        ReadSize(kVideoTrackDemuxWidth, kVideoTrackDemuxHeight, nW, nH)) {
        // Worked out in single precision and written with six decimals, as libmpv does.
        const double fOwn = static_cast<float>(nW) / static_cast<float>(nH);
        char yBuf[64];
        const auto cRes = std::to_chars(yBuf, yBuf + sizeof(yBuf), fOwn, std::chars_format::fixed, 6);
        sValue.assign(yBuf, cRes.ptr);
    }
    return 0;
}

int TMPVBasePlayer::SetVideoAspect(const std::string& sValue)
{
    return SetPropertyString(mpvname::kVideoAspectOverride, sValue);
}

// This and the picture settings down to the hue are plain integers which libmpv takes from -100 to
// 100. The range is left to libmpv, whose error is returned, and a failed read leaves nValue
// unchanged.
int TMPVBasePlayer::GetBrightness(std::int64_t& nValue)
{
    return GetPropertyInt64(mpvname::kBrightness, nValue, true);
}
int TMPVBasePlayer::SetBrightness(std::int64_t nValue)
{
    return SetPropertyInt64(mpvname::kBrightness, nValue);
}
int TMPVBasePlayer::GetContrast(std::int64_t& nValue)
{
    return GetPropertyInt64(mpvname::kContrast, nValue, true);
}
int TMPVBasePlayer::SetContrast(std::int64_t nValue)
{
    return SetPropertyInt64(mpvname::kContrast, nValue);
}
int TMPVBasePlayer::GetSaturation(std::int64_t& nValue)
{
    return GetPropertyInt64(mpvname::kSaturation, nValue, true);
}
int TMPVBasePlayer::SetSaturation(std::int64_t nValue)
{
    return SetPropertyInt64(mpvname::kSaturation, nValue);
}
int TMPVBasePlayer::GetGamma(std::int64_t& nValue)
{
    return GetPropertyInt64(mpvname::kGamma, nValue, true);
}
int TMPVBasePlayer::SetGamma(std::int64_t nValue)
{
    return SetPropertyInt64(mpvname::kGamma, nValue);
}
int TMPVBasePlayer::GetHue(std::int64_t& nValue)
{
    return GetPropertyInt64(mpvname::kHue, nValue, true);
}
int TMPVBasePlayer::SetHue(std::int64_t nValue)
{
    return SetPropertyInt64(mpvname::kHue, nValue);
}
// In seconds: a positive delay plays the sound later, a negative one earlier. The subtitle delay
// below counts the same way.
int TMPVBasePlayer::GetAudioDelay(double& fSec)
{
    return GetPropertyDouble(mpvname::kAudioDelay, fSec, true);
}
int TMPVBasePlayer::SetAudioDelay(double fSec)
{
    return SetPropertyDouble(mpvname::kAudioDelay, fSec);
}
int TMPVBasePlayer::GetSubTitleDelay(double& fSec)
{
    return GetPropertyDouble(mpvname::kSubDelay, fSec, true);
}
int TMPVBasePlayer::SetSubTitleDelay(double fSec)
{
    return SetPropertyDouble(mpvname::kSubDelay, fSec);
}

bool TMPVBasePlayer::GetLoop()
{
    // What cannot be read as a flag counts as no loop, and is not logged.
    bool bLoop = false;
    GetPropertyBool(mpvname::kLoop, bLoop, false);
    return bLoop;
}

void TMPVBasePlayer::SetLoop(bool bLoop)
{
    SetPropertyBool(mpvname::kLoop, bLoop);
}

// ---------------------------------------------------------------------------
// Video output

std::string TMPVBasePlayer::GetVideoOutputDriver()
{
    std::string sDriver;
    GetPropertyString(mpvname::kVo, sDriver, true);
    return sDriver;
}

int TMPVBasePlayer::StopVideoOutput()
{
    std::string sDriver;
    // The null output is not remembered, so stopping twice in a row still leaves the real driver
    // in m_sLastVO for ReparentVideo.
    if (GetPropertyString(mpvname::kVo, sDriver, true) == 0 && sDriver != mpvname::kNull) {
        m_sLastVO = sDriver;
    }
    return SetPropertyString(mpvname::kVo, mpvname::kNull);
}

int TMPVBasePlayer::ReparentVideo(const std::string& sWinHandle, const std::string& sVideoDriver)
{
    // libmpv reads the window id when it creates an output, so the old output goes first, then the
    // id changes, and setting the driver makes a new output in the new window. An empty driver
    // means the one that ran before. The result is that of setting the window.
    StopVideoOutput();
    const int nResult = SetPropertyString(mpvname::kWid, sWinHandle);
    SetPropertyString(mpvname::kVo, sVideoDriver.empty() ? m_sLastVO : sVideoDriver);
    return nResult;
}

// ---------------------------------------------------------------------------
// Tracks, subtitles, discs

const char* TMPVBasePlayer::TrackPropertyName(TMPVTrackType eType)
{
    // An unknown type gives an empty name, which libmpv refuses as a property, so the callers get
    // an error code.
    switch (eType) {
    case trkVideo:
        return mpvname::kVid;
    case trkAudio:
        return mpvname::kAid;
    case trkSub:
        return mpvname::kSid;
    default:
        return "";
    }
}

int TMPVBasePlayer::CopyTrackInfoList(TMPVTrackType eType, TMPVTrackList& cList)
{
    // The caller gets a list of its own, filtered by type, since the event thread may replace
    // m_cTrackList at any time after the lock is released.
    std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
    cList.Assign(m_cTrackList, eType);
    return cList.Count();
}

int TMPVBasePlayer::GetCurrentTrackID(TMPVTrackType eType, std::string& sID)
{
    // Cleared first, so a failed query leaves an empty id and not the caller's old text.
    sID.clear();
    return GetPropertyString(TrackPropertyName(eType), sID, true);
}

int TMPVBasePlayer::SetVideoTrack(const std::string& sID)
{
    return SetTrack(trkVideo, sID);
}
int TMPVBasePlayer::SetAudioTrack(const std::string& sID)
{
    return SetTrack(trkAudio, sID);
}

// Picks the first track of the type whose title or id matches; anything else
// ("no", "auto", ...) goes to libmpv as the text itself.
int TMPVBasePlayer::SetTrack(TMPVTrackType eType, const std::string& sID)
{
    // -2 matches no track, as libmpv counts its ids from 1. The text has to be a number to its
    // last character: "2" looks for track 2, while "2nd" is compared with titles alone.
    std::int64_t nNumber = -2;
    std::int64_t nParsed = 0;
    const auto cRes = std::from_chars(sID.data(), sID.data() + sID.size(), nParsed);
    if (cRes.ec == std::errc() && cRes.ptr == sID.data() + sID.size() && !sID.empty()) {
        nNumber = nParsed;
    }
    std::int64_t nFound = -1;
    {
        std::lock_guard<std::recursive_mutex> cGuard(m_cLock);
        for (int i = 0; i < m_cTrackList.Count(); ++i) {
            const TMPVTrackInfo* cTrack = m_cTrackList.Items(i);
            if (cTrack->TrackType() == eType && (cTrack->Title() == sID || cTrack->TrackID() == nNumber)) {
                nFound = cTrack->TrackID();
                break;
            }
        }
    }
    // The property is set after the lock is released, by the number found. With no match libmpv
    // judges the text itself and returns an error if it means nothing.
    if (nFound >= 0) {
        return SetPropertyInt64(TrackPropertyName(eType), nFound);
    }
    return SetPropertyString(TrackPropertyName(eType), sID);
}

int TMPVBasePlayer::SetSubTitle(const std::string& sIDFile, bool bExternal, const std::string& sFlags,
    const std::string& sTitle, const std::string& sLang)
{
    if (!bExternal) {
        return SetTrack(trkSub, sIDFile);
    }
    // The error code overload keeps a path that cannot be examined from throwing; it counts as
    // missing. Only files of the local file system pass, so a network address is refused here.
    std::error_code cErr;
    if (!std::filesystem::exists(sIDFile, cErr)) {
        return MPV_ERROR_INVALID_PARAMETER;
    }
    std::vector<std::string> cCmd = {mpvname::kSubAdd, sIDFile};
    // libmpv takes these arguments by position, so each needs the one before it: a title given
    // without flags is left out, and so is a language without a title.
    if (!sFlags.empty()) {
        cCmd.push_back(sFlags);
        if (!sTitle.empty()) {
            cCmd.push_back(sTitle);
            if (!sLang.empty()) {
                cCmd.push_back(sLang);
            }
        }
    }
    // When the command fails, the file is set through the subtitle file list as a second way, and
    // that result is returned.
    if (CommandList(cCmd) != 0) {
        return SetPropertyString(mpvname::kSubFiles, sIDFile);
    }
    return 0;
}

int TMPVBasePlayer::RemoveSubTitle(const std::string& sFile)
{
    // An empty sFile is dropped by CommandList, and libmpv then removes the subtitle track now
    // selected.
    return CommandList({mpvname::kSubRemove, sFile});
}

int TMPVBasePlayer::PlayDisc(const char* sDeviceProp, const std::string& sPath, const std::string& sUrl)
{
    // The device is set before loading, because libmpv reads it when it opens the disc address.
    // From there a disc takes OpenFile's way like a file, without live options.
    SetPropertyString(sDeviceProp, sPath);
    return OpenFile(sUrl, true);
}

int TMPVBasePlayer::PlayDVD(const std::string& sPath, const std::string& sTitle)
{
    // The title is appended to the scheme as it stands; an empty one leaves the choice to libmpv.
    return PlayDisc(mpvname::kDvdDevice, sPath, mpvname::kDvdScheme + sTitle);
}

int TMPVBasePlayer::PlayBluray(const std::string& sPath, const std::string& sTitle)
{
    return PlayDisc(mpvname::kBlurayDevice, sPath, mpvname::kBlurayScheme + sTitle);
}

int TMPVBasePlayer::PlayCD(const std::string& sPath)
{
    return PlayDisc(mpvname::kCdromDevice, sPath, mpvname::kCdScheme);
}
