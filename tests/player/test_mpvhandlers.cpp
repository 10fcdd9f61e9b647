// The engine's pure parts, driven the way the event thread drives them but
// without a libmpv handle: the state machine's position rules, the log filter,
// the cached values, the text forms, and what every operation does without a handle.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "player/liveprofile.h"
#include "player/mpvnode.h"
#include "tests/player/loggingplayer.h"

namespace {

// These ids must equal the ones the player uses for its own observed properties. PropertyDriver
// sends every change under the name "test", so the id alone decides which cached value is updated.
constexpr std::uint64_t kPlaybackTime = 1;
constexpr std::uint64_t kPause = 2;
constexpr std::uint64_t kVolume = 3;
constexpr std::uint64_t kMute = 4;
constexpr std::uint64_t kAid = 5;
constexpr std::uint64_t kDuration = 8;
constexpr std::uint64_t kTrackList = 12;
constexpr std::uint64_t kSpeed = 15;

// Feeds property changes to a player as libmpv would report them.
class PropertyDriver {
public:
    // Keeps a reference, so the player must outlive the driver.
    explicit PropertyDriver(LoggingPlayer& cPlayer) : m_cPlayer(cPlayer) { }

    void Double(std::uint64_t nID, double fValue) { Send(nID, MPV_FORMAT_DOUBLE, &fValue); }
    void Flag(std::uint64_t nID, bool bValue)
    {
        // libmpv delivers a flag as an int; a pointer to the bool itself would make the player
        // read past it.
        int nFlag = bValue ? 1 : 0;
        Send(nID, MPV_FORMAT_FLAG, &nFlag);
    }
    void Int64(std::uint64_t nID, std::int64_t nValue) { Send(nID, MPV_FORMAT_INT64, &nValue); }
    // For a string, libmpv's data points to a char pointer and not to the text, hence the address
    // of sValue.
    void Text(std::uint64_t nID, const char* sValue) { Send(nID, MPV_FORMAT_STRING, &sValue); }
    // MPV_FORMAT_NONE is how libmpv reports a property that has no value at the moment; there is
    // no data to point to.
    void None(std::uint64_t nID) { Send(nID, MPV_FORMAT_NONE, nullptr); }
    void Node(std::uint64_t nID, mpv_node* pNode) { Send(nID, MPV_FORMAT_NODE, pNode); }

    // Brings a fresh player to mpsPlay. The pause has to come first, because clearing the flag
    // only leads to play from the paused state. Callers that record states therefore see mpsPause
    // and then mpsPlay.
    void Play()
    {
        Flag(kPause, true);
        Flag(kPause, false);
    }

private:
    void Send(std::uint64_t nID, mpv_format eFmt, void* pData)
    {
        mpv_event_property cProp{"test", eFmt, pData};
        // A failed ASSERT returns from Send only, so the test that called it is marked as failed
        // but runs on.
        ASSERT_EQ(m_cPlayer.DoEventPropertyChange(nID, &cProp), 0);
    }

    LoggingPlayer& m_cPlayer;
};

} // namespace

// --- End of a file by position ------------------------------------------------------

enum class Duration { Known, ReportedNone, NotYetRead };

struct PositionCase {
    // Becomes the last part of the gtest name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* sName;
    Duration eDuration;
    // Read only for Duration::Known, both as the reported length and, with bFromEnd, as the
    // position that ends the file first.
    double fDuration;
    bool bFromEnd; // else from mpsPlay
    double fPos;
    TMPVPlayerState eExpected;
};

class PositionRule : public testing::TestWithParam<PositionCase> { };

// Sets up the duration in one of three ways, starts playing, optionally runs to the end, then
// sends one position and checks the resulting state. The position must be cached whichever state
// is chosen.
TEST_P(PositionRule, DecidesPlayOrEnd)
{
    const PositionCase& c = GetParam();
    LoggingPlayer cPlayer;
    PropertyDriver cDrive(cPlayer);
    switch (c.eDuration) {
    case Duration::Known:
        cDrive.Double(kDuration, c.fDuration);
        break;
    case Duration::ReportedNone:
        cDrive.None(kDuration);
        break;
    case Duration::NotYetRead:
        cPlayer.DoEventFileLoaded(); // no handle: the duration read fails and stays -1
        ASSERT_EQ(cPlayer.TotalSeconds(), -1.0);
        break;
    }
    cDrive.Play();
    ASSERT_EQ(cPlayer.GetState(), mpsPlay);
    // A position equal to the duration leaves nothing to play, so the player is in mpsEnd before
    // the position under test arrives.
    if (c.bFromEnd) {
        cDrive.Double(kPlaybackTime, c.fDuration);
        ASSERT_EQ(cPlayer.GetState(), mpsEnd);
    }
    cDrive.Double(kPlaybackTime, c.fPos);
    EXPECT_EQ(cPlayer.GetState(), c.eExpected);
    EXPECT_EQ(cPlayer.CurrentSeconds(), c.fPos);
}

// The margin differs by direction. In a ten-second file 9.9 ends (0.1 s left) and 9.85 still plays
// (0.15 s left), yet once ended 9.8 stays ended (0.2 s left) and only 9.7 plays again (0.3 s
// left). The gap keeps small jitter near the end from flipping the state back and forth.
INSTANTIATE_TEST_SUITE_P(Thresholds, PositionRule,
    testing::Values(PositionCase{"TenSecondsAt9_90Ends", Duration::Known, 10, false, 9.9, mpsEnd},
        PositionCase{"TenSecondsAt9_85Plays", Duration::Known, 10, false, 9.85, mpsPlay},
        PositionCase{"TenSecondsPastTheEndEnds", Duration::Known, 10, false, 10.5, mpsEnd},
        PositionCase{"BackFromEndAt9_80StaysEnded", Duration::Known, 10, true, 9.8, mpsEnd},
        PositionCase{"BackFromEndAt9_70Plays", Duration::Known, 10, true, 9.7, mpsPlay},
        // Live streams have no duration: they must keep playing.
        PositionCase{"LiveWithDurationNonePlays", Duration::ReportedNone, 0, false, 0.0, mpsPlay},
        PositionCase{"LiveWithDurationNoneLaterPlays", Duration::ReportedNone, 0, false, 42.0, mpsPlay},
        PositionCase{"LiveBeforeDurationIsReadPlays", Duration::NotYetRead, 0, false, 3.0, mpsPlay}),
    [](const testing::TestParamInfo<PositionCase>& cInfo) { return cInfo.param.sName; });

// Play yields the first mpsPause and mpsPlay, the later pause and resume yield the second pair.
// The positions 5 and 6 add nothing: a position neither resumes a paused stream nor repeats a
// state that already holds.
TEST(StateMachine, PauseAndResumeOfALiveStream)
{
    LoggingPlayer cPlayer;
    PropertyDriver cDrive(cPlayer);
    std::vector<TMPVPlayerState> yStates;
    cPlayer.OnStateChged([&](TMPVBasePlayer*, TMPVPlayerState e) { yStates.push_back(e); });
    cDrive.None(kDuration);
    cDrive.Play();
    cDrive.Double(kPlaybackTime, 5);
    cDrive.Flag(kPause, true);
    cDrive.Flag(kPause, true); // no change, no callback
    cDrive.Double(kPlaybackTime, 5);
    cDrive.Flag(kPause, false);
    cDrive.Double(kPlaybackTime, 6);
    EXPECT_EQ(yStates, (std::vector<TMPVPlayerState>{mpsPause, mpsPlay, mpsPause, mpsPlay}));
}

// Position 10 of 10 puts the player in mpsEnd. A cleared pause flag arriving afterwards must not
// turn that into mpsPlay, or a finished file would look as if it were running.
TEST(StateMachine, ResumeOnlyLeavesPause)
{
    LoggingPlayer cPlayer;
    PropertyDriver cDrive(cPlayer);
    cDrive.Double(kDuration, 10);
    cDrive.Play();
    cDrive.Double(kPlaybackTime, 10);
    ASSERT_EQ(cPlayer.GetState(), mpsEnd);
    cDrive.Flag(kPause, false);
    EXPECT_EQ(cPlayer.GetState(), mpsEnd);
}

// Without a handle the load itself fails, but the state has moved to mpsLoading before that. The
// second call finds the state unchanged and so raises no second callback.
TEST(StateMachine, OpenFileRaisesLoadingOnceOnTheCallersThread)
{
    LoggingPlayer cPlayer;
    std::vector<TMPVPlayerState> yStates;
    const auto nCaller = std::this_thread::get_id();
    bool bOtherThread = false;
    cPlayer.OnStateChged([&](TMPVBasePlayer* cSender, TMPVPlayerState e) {
        EXPECT_EQ(cSender, &cPlayer);
        // Accumulates with |= so that one call on a wrong thread is remembered even if later calls
        // come on the right one.
        bOtherThread |= std::this_thread::get_id() != nCaller;
        yStates.push_back(e);
    });
    EXPECT_EQ(cPlayer.OpenFile("/nowhere.mp4", true), MPV_ERROR_UNINITIALIZED);
    EXPECT_EQ(cPlayer.OpenFile("/nowhere.mp4", true), MPV_ERROR_UNINITIALIZED);
    EXPECT_EQ(yStates, (std::vector<TMPVPlayerState>{mpsLoading}));
    EXPECT_FALSE(bOtherThread);
}

// One handler throws a std::exception and the other a plain int, so catching only std::exception
// would not be enough to pass.
TEST(StateMachine, ACallbackThatThrowsIsContained)
{
    LoggingPlayer cPlayer;
    PropertyDriver cDrive(cPlayer);
    int nCalls = 0;
    cPlayer.OnStateChged([&](TMPVBasePlayer*, TMPVPlayerState) {
        ++nCalls;
        throw std::runtime_error("handler failed");
    });
    cPlayer.OnProgress([](TMPVBasePlayer*, double, double) { throw 1; });
    cDrive.Play();
    cDrive.Double(kPlaybackTime, 1);
    // Two calls, for mpsPause and mpsPlay: the first throw neither removed the handler nor stopped
    // the next state change.
    EXPECT_EQ(nCalls, 2);
    EXPECT_EQ(cPlayer.GetState(), mpsPlay);
}

// --- Cached values and the generic notice ---------------------------------------------

TEST(PropertyChange, CachesValuesThenNotifies)
{
    LoggingPlayer cPlayer;
    PropertyDriver cDrive(cPlayer);
    std::vector<std::string> yNotices;
    // The handler gets the text itself in pData, one level of indirection less than the char**
    // that libmpv supplies, which is why the cast below goes straight to const char*.
    cPlayer.OnPropertyChanged([&](TMPVBasePlayer*, std::uint64_t nID, mpv_format eFmt, void* pData) {
        std::string sNotice = std::to_string(nID);
        if (eFmt == MPV_FORMAT_STRING) {
            sNotice += "=" + std::string(static_cast<const char*>(pData));
        }
        yNotices.push_back(sNotice);
    });
    cDrive.Double(kVolume, 55);
    cDrive.Flag(kMute, true);
    // The track id arrives as an integer but is kept as text, so 2 is read back as "2".
    cDrive.Int64(kAid, 2);
    cDrive.Double(kSpeed, 1.5);
    // Id 99 belongs to none of the cached values, yet the change must still reach the handler.
    cDrive.Text(99, "Камера");
    EXPECT_EQ(cPlayer.Volume(), 55);
    EXPECT_TRUE(cPlayer.Mute());
    EXPECT_EQ(cPlayer.CurrentAudioTrack(), "2");
    EXPECT_EQ(cPlayer.PlaybackSpeed(), 1.5);
    EXPECT_EQ(yNotices, (std::vector<std::string>{"3", "4", "5", "15", "99=Камера"}));

    // A property that loses its value must not leave the old one in the cache: numbers go back to
    // 0 and the track to empty text.
    cDrive.None(kVolume);
    cDrive.None(kAid);
    cDrive.None(kSpeed);
    EXPECT_EQ(cPlayer.Volume(), 0);
    EXPECT_EQ(cPlayer.CurrentAudioTrack(), "");
    EXPECT_EQ(cPlayer.PlaybackSpeed(), 0);
}

// Builds three tracks as libmpv would list them, a video with id 1 and audio with ids 1 and 2, and
// sends them as one node change.
TEST(PropertyChange, TrackListIsRebuiltAndCopiedByType)
{
    LoggingPlayer cPlayer;
    PropertyDriver cDrive(cPlayer);
    TMPVNode cTracks;
    for (const auto& [nID, sType] :
        std::vector<std::pair<int, const char*>>{{1, "video"}, {1, "audio"}, {2, "audio"}}) {
        auto cTrack = std::make_unique<TMPVNode>();
        auto cId = std::make_unique<TMPVNode>();
        cId->AsInt64(nID);
        auto cType = std::make_unique<TMPVNode>();
        cType->AsString(sType);
        cTrack->AddNode("id", std::move(cId));
        cTrack->AddNode("type", std::move(cType));
        // The empty key makes the parent an array, which is the form a track list has to have.
        cTracks.AddNode("", std::move(cTrack));
    }
    mpv_node* pTree = cTracks.GenerateMPVNode();
    cDrive.Node(kTrackList, pTree);
    // Freed before the tracks are read, so the player must have copied what it needs during the
    // event.
    TMPVNode::FreeNode(pTree, false);

    TMPVTrackList cAudio;
    // The return value is the number of tracks copied: 2 for audio, and 3 for trkUnknown, which
    // means no filter.
    EXPECT_EQ(cPlayer.CopyTrackInfoList(trkAudio, cAudio), 2);
    EXPECT_EQ(cAudio.Items(1)->TrackID(), 2);
    TMPVTrackList cAll;
    EXPECT_EQ(cPlayer.CopyTrackInfoList(trkUnknown, cAll), 3);
}

// --- libmpv's log -------------------------------------------------------------------------

struct LogCase {
    const char* sName;
    const char* sLevel;
    // Given apart from sLevel because libmpv's message carries the level both as text and as a
    // number.
    int nLevel;
    const char* sText;
    // Whether the player's own log gets a line containing "level=" and the level's name.
    bool bLogged;
    // Whether the OnErrorMessage callback is called.
    bool bRaised;
    const char* sHooked; // what the application's log gets, "" for nothing
};

class LogFilter : public testing::TestWithParam<LogCase> { };

// Sends one message through DoEventLogMsg and checks the three places it may end up: the player's
// log, the error callback and the application's hook. Each has its own rule, so a case states all
// three results.
TEST_P(LogFilter, PassesOnlyErrorsToTheCallbackAndWarningsAndErrorsToTheApplicationLog)
{
    const LogCase& c = GetParam();
    std::vector<std::string> yHooked;
    // The hook is static and therefore shared by all players. It captures the local yHooked, so it
    // has to be removed again before this test returns.
    TMPVBasePlayer::SetLogHook(
        [&](bool bError, const std::string& sLine) { yHooked.push_back((bError ? "E " : "W ") + sLine); });
    LoggingPlayer cPlayer;
    std::vector<std::string> yRaised;
    cPlayer.OnErrorMessage([&](TMPVBasePlayer*, const std::string& sPrefix, int nLevel, const std::string& sMsg) {
        yRaised.push_back(sPrefix + "|" + std::to_string(nLevel) + "|" + sMsg);
    });
    mpv_event_log_message cMsg{"ffmpeg/demuxer", c.sLevel, c.sText, static_cast<mpv_log_level>(c.nLevel)};
    EXPECT_EQ(cPlayer.DoEventLogMsg(&cMsg), 0);
    EXPECT_EQ(cPlayer.Logged("level=" + std::string(c.sLevel)), c.bLogged);
    if (c.bRaised) {
        // The callback receives the text unchanged, with its trailing line feed, whereas the
        // hook's line comes without it.
        EXPECT_EQ(yRaised, (std::vector<std::string>{"ffmpeg/demuxer|" + std::to_string(c.nLevel) + "|" + c.sText}));
    } else {
        EXPECT_TRUE(yRaised.empty());
    }
    TMPVBasePlayer::SetLogHook(nullptr);
    EXPECT_EQ(yHooked, *c.sHooked ? std::vector<std::string>{c.sHooked} : std::vector<std::string>{});
}

// The levels do not simply nest. A fatal message reaches the hook marked as an error but not the
// callback, a warning reaches only the hook, and info reaches only the player's log. A lone line
// feed is dropped everywhere, even at error level.
INSTANTIATE_TEST_SUITE_P(Levels, LogFilter,
    testing::Values(
        LogCase{"ErrorIsRaised", "error", MPV_LOG_LEVEL_ERROR, "rtsp: method DESCRIBE failed: 401 Unauthorized\n", true,
            true, "E ffmpeg/demuxer: rtsp: method DESCRIBE failed: 401 Unauthorized"},
        LogCase{"WarnIsDropped", "warn", MPV_LOG_LEVEL_WARN, "Stream looks odd\n", false, false,
            "W ffmpeg/demuxer: Stream looks odd"},
        LogCase{"BareLineFeedIsDropped", "error", MPV_LOG_LEVEL_ERROR, "\n", false, false, ""},
        LogCase{
            "FatalIsLoggedOnly", "fatal", MPV_LOG_LEVEL_FATAL, "It broke\n", true, false, "E ffmpeg/demuxer: It broke"},
        LogCase{"InfoIsLoggedOnly", "info", MPV_LOG_LEVEL_INFO, "Playing\n", true, false, ""}),
    [](const testing::TestParamInfo<LogCase>& cInfo) { return cInfo.param.sName; });

// --- Text forms --------------------------------------------------------------------------

TEST(TextForms, SeekNumbers)
{
    // Numbers carry at most 15 significant digits and no trailing zeros. With 17 digits 0.1 would
    // print as 0.10000000000000001; 1/3 shows the full 15, and 1e20 is too large for them and
    // switches to an exponent.
    const std::vector<std::pair<double, std::string>> yCases = {{-5, "-5"}, {12.5, "12.5"}, {10, "10"}, {0, "0"},
        {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {1e20, "1e+20"}};
    for (const auto& [fValue, sText] : yCases) {
        EXPECT_EQ(TMPVBasePlayer::FormatNumber(fValue), sText);
    }
}

TEST(TextForms, ShowTextQuotesOneArgument)
{
    const std::vector<std::pair<std::string, std::string>> yCases = {{"Камера 1", R"("Камера 1")"},
        {R"(say "hi")", R"("say \"hi\"")"}, {R"(C:\path\)", R"("C:\\path\\")"}, {"", R"("")"}};
    for (const auto& [sText, sQuoted] : yCases) {
        EXPECT_EQ(TMPVBasePlayer::QuoteText(sText), sQuoted);
    }
}

// In ASS text an opening brace starts an override block and a backslash starts a command such as
// \N. The brace gets a backslash in front, and each typed backslash is followed by an invisible
// word joiner (U+2060), so \N shows as those two characters. A line feed becomes a space.
TEST(TextForms, AssTextIsShownAsTyped)
{
    const std::vector<std::pair<std::string, std::string>> yCases = {{"Камера 1 — На живо", "Камера 1 — На живо"},
        {R"({\an5}Yard)", "\\{\\\u2060an5}Yard"}, {R"(\N)", "\\\u2060N"}, {"a\nb", "a b"}, {"", ""}};
    for (const auto& [sText, sAss] : yCases) {
        EXPECT_EQ(TMPVBasePlayer::AssText(sText), sAss) << sText;
    }
}

TEST(TextForms, EventNames)
{
    EXPECT_EQ(TMPVBasePlayer::EventIDToStr(MPV_EVENT_FILE_LOADED), "FileLoaded");
    EXPECT_EQ(TMPVBasePlayer::EventIDToStr(MPV_EVENT_PLAYBACK_RESTART), "PlayRestart");
    EXPECT_EQ(TMPVBasePlayer::EventIDToStr(MPV_EVENT_HOOK), "Hook");
    // An id without a name falls back to its number as text.
    EXPECT_EQ(TMPVBasePlayer::EventIDToStr(23), "23");
}

// --- Without a handle ------------------------------------------------------------------------

TEST(LiveProfile, OnlyLiveSchemesGetTheLiveOptions)
{
    // The whole scheme is compared, without regard to case: "RTSPS" counts as live while "rtspx"
    // does not, and neither does a path that merely contains "rtsp". Addresses starting with http
    // or https are not live, whatever their path says.
    const std::pair<const char*, bool> yCases[] = {
        {"rtsp://cam/1", true},
        {"RTSPS://u:p@cam/1", true},
        {"rtmp://host/app", true},
        {"srt://host:9000", true},
        {"udp://@239.0.0.1:1234", true},
        {"rtp://host:5004", true},
        {"http://host/a.mp4", false},
        {"https://host/live", false},
        {"/home/me/rtsp.mp4", false},
        {"rtspx://cam", false},
        {"file:///tmp/a.mkv", false},
        {"", false},
    };
    for (const auto& [sUrl, bLive] : yCases) {
        SCOPED_TRACE(sUrl);
        EXPECT_EQ(TLiveProfile::IsLiveAddress(sUrl), bLive);
        // The options are empty exactly when the address is not live.
        EXPECT_EQ(TLiveProfile::FileOptions(sUrl).empty(), !bLive);
    }
    // The socket time-out is an RTSP word: for rtmp it would mean "listen".
    EXPECT_NE(TLiveProfile::FileOptions("rtsp://cam").find("timeout=10000000"), std::string::npos);
    EXPECT_EQ(TLiveProfile::FileOptions("rtmp://cam").find("timeout"), std::string::npos);
}

// An empty window id is an invalid parameter, but a loader function is refused as not implemented
// even though the window is empty here too. Both refusals must leave the player as it was, with no
// handle and the state at mpsUnk.
TEST(WithoutHandle, InitPlayerNeedsAWindow)
{
    LoggingPlayer cPlayer;
    EXPECT_EQ(cPlayer.InitPlayer("", "", "", "", false, 0.5, nullptr, nullptr), MPV_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(cPlayer.Handle(), nullptr);
    const TMPVGetProcAddress pLoader = [](void*, const char*) -> void* { return nullptr; };
    EXPECT_EQ(cPlayer.InitPlayer("", "", "", "", false, 0.5, pLoader, nullptr), MPV_ERROR_NOT_IMPLEMENTED);
    EXPECT_EQ(cPlayer.Handle(), nullptr);
    EXPECT_EQ(cPlayer.GetState(), mpsUnk);
}

TEST(WithoutHandle, EveryOperationReportsUninitialisedAndLogsNothing)
{
    LoggingPlayer cPlayer;
    std::string sText;
    bool bFlag = false;
    // Starts at 7, as nValue does, so that a failed read which overwrites its output would show.
    double fValue = 7;
    std::int64_t nValue = 7;
    TMPVNode cNode;
    // Each operation is wrapped with arguments of its own, some of them empty. The expected code
    // is the same for all, so the missing handle has to be noticed before an empty command or file
    // name is.
    const std::vector<std::pair<const char*, std::function<int()>>> yOps = {
        {"GetPropertyBool", [&] { return cPlayer.GetPropertyBool("pause", bFlag, true); }},
        {"GetPropertyDouble", [&] { return cPlayer.GetPropertyDouble("volume", fValue, true); }},
        {"GetPropertyNode", [&] { return cPlayer.GetPropertyNode("track-list", cNode, true); }},
        {"SetPropertyString", [&] { return cPlayer.SetPropertyString("vo", "null"); }},
        {"SetPropertyInt64 async", [&] { return cPlayer.SetPropertyInt64("volume", 5, 9); }},
        {"SetOptionString", [&] { return cPlayer.SetOptionString("vo", "null"); }},
        {"ObservePropertyDouble", [&] { return cPlayer.ObservePropertyDouble("speed", 40); }},
        {"UnobserveProperty", [&] { return cPlayer.UnobserveProperty(40); }},
        {"Command", [&] { return cPlayer.Command({"stop"}); }},
        {"CommandList empty", [&] { return cPlayer.CommandList({}); }},
        {"CommandStr", [&] { return cPlayer.CommandStr("stop"); }},
        {"Pause", [&] { return cPlayer.Pause(); }},
        {"Stop", [&] { return cPlayer.Stop(); }},
        {"Seek", [&] { return cPlayer.Seek(3, false); }},
        {"SetVolume", [&] { return cPlayer.SetVolume(30); }},
        {"ShowText", [&] { return cPlayer.ShowText("x", 100); }},
        {"ScreenShotToFile", [&] { return cPlayer.ScreenShotToFile("", ""); }},
        {"FlipVideo", [&] { return cPlayer.FlipVideo(1); }},
        {"GetHue", [&] { return cPlayer.GetHue(nValue); }},
        {"StopVideoOutput", [&] { return cPlayer.StopVideoOutput(); }},
        {"SetAudioTrack", [&] { return cPlayer.SetAudioTrack("1"); }},
        {"GetCurrentTrackID", [&] { return cPlayer.GetCurrentTrackID(trkVideo, sText); }},
        {"RemoveSubTitle", [&] { return cPlayer.RemoveSubTitle("x.srt"); }},
    };
    for (const auto& [sName, cOp] : yOps) {
        EXPECT_EQ(cOp(), MPV_ERROR_UNINITIALIZED) << sName;
    }
    EXPECT_EQ(fValue, 7);
    EXPECT_EQ(nValue, 7);
    // Getters that return the value itself cannot report an error code, so they fall back to -1,
    // false or empty text.
    EXPECT_EQ(cPlayer.GetVolume(), -1.0);
    EXPECT_FALSE(cPlayer.GetLoop());
    EXPECT_EQ(cPlayer.GetVideoOutputDriver(), "");
    // A call without a handle is refused quietly, leaving no line in the log.
    EXPECT_TRUE(cPlayer.LogLines().empty());
}

// The file is looked for before the handle, so the result is an invalid parameter and not the
// uninitialised error that the other operations give.
TEST(WithoutHandle, MissingSubtitleFileIsInvalid)
{
    LoggingPlayer cPlayer;
    EXPECT_EQ(cPlayer.SetSubTitle("/no/such/file.srt", true, "", "", ""), MPV_ERROR_INVALID_PARAMETER);
}

// After NotifyFree the player still follows property changes, as the final mpsPlay shows, but
// calls neither handler. An owner that is being torn down is thus not called back.
TEST(WithoutHandle, NotifyFreeSilencesTheCallbacks)
{
    LoggingPlayer cPlayer;
    PropertyDriver cDrive(cPlayer);
    int nCalls = 0;
    cPlayer.OnStateChged([&](TMPVBasePlayer*, TMPVPlayerState) { ++nCalls; });
    cPlayer.OnPropertyChanged([&](TMPVBasePlayer*, std::uint64_t, mpv_format, void*) { ++nCalls; });
    cPlayer.NotifyFree();
    cDrive.Play();
    EXPECT_EQ(nCalls, 0);
    EXPECT_EQ(cPlayer.GetState(), mpsPlay);
}
