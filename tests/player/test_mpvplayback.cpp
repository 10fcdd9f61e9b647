// The engine against the real libmpv: local clips made by ffmpeg, the RTSP peer
// on 127.0.0.1, and an X11 window standing in for the program's video panel.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "player/mpvnode.h"
#include "player/videooutputs.h"
#include "player/xlibguard.h"
#include "tests/player/loggingplayer.h"
#include "tests/player/nativetestwindow.h"
#include "tests/player/playerrecorder.h"
#include "tests/support/rtsptestserver.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"

namespace {

using namespace std::chrono_literals;

// The peer is built on the first call and then shared by the tests in this file that use it, so a
// test must leave it running for those after it. Whether it came up is known only from ok(), which
// callers check before they use an address.
RtspTestServer& Server()
{
    static RtspTestServer cServer;
    return cServer;
}

// One directory holds the clips and recordings of the whole run. Being a function-local static, it
// exists only once a test asks for it and goes away at exit.
TempDir& MediaDir()
{
    static TempDir cDir("zelto-media");
    return cDir;
}

// ffmpeg runs once, on the first call, and later calls get the same path. A failure is kept as
// well: the string is then empty for the rest of the run, so a test checks for that before it
// blames the player.
const std::string& ShortClip()
{
    static const std::string sPath = MakeTestClip(MediaDir().path(), 2.0);
    return sPath;
}

// Ten seconds leave room for tests that seek to 5 s or need playback to go on while they look at
// something else.
const std::string& LongClip()
{
    static const std::string sPath = MakeTestClip(MediaDir().path(), 10.0);
    return sPath;
}

int CountOf(const std::vector<TMPVPlayerState>& yStates, TMPVPlayerState eState)
{
    return static_cast<int>(std::count(yStates.begin(), yStates.end(), eState));
}

// Gives each test a window, a recorder and a started player of its own, while the peer and the
// clips are shared. Tests act on the player and then wait on the recorder, because states, errors
// and positions arrive from the player's event thread some time after a call returns.
class PlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cWindow.ok()) << "no X server: run the tests under xvfb-run";
        cPlayer = std::make_unique<LoggingPlayer>();
        // Attached before InitPlayer() so that no callback raised during start-up is missed. Tests
        // that compare the whole list of states, such as QuitGivesEndOnce, depend on that.
        cRecorder.Attach(*cPlayer);
        ASSERT_EQ(cPlayer->InitPlayer(cWindow.handle(), "", "", "", false, 0.5, nullptr, nullptr), 0);
    }

    // Whatever a test did, libmpv's warnings never reach the program.
    void TearDown() override
    {
        // googletest runs TearDown() even when an ASSERT in SetUp() failed, so there may be no
        // player here, as when the window could not be made.
        if (cPlayer) {
            cPlayer->Stop();
            // The log belongs to the player, so it has to be looked at before the reset below.
            EXPECT_FALSE(cPlayer->Logged("level=warn"));
            // Destroyed before the errors are read: no callback runs after that, so the recorder's
            // list is complete and no longer changes.
            cPlayer.reset();
        }
        for (const auto& cLine : cRecorder.Errors()) {
            EXPECT_EQ(cLine.nLevel, MPV_LOG_LEVEL_ERROR) << cLine.sMsg;
        }
    }

    std::string LiveUrl(const std::string& sMount)
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
        // functions returning void. A test goes on with the address and fails later if the peer is
        // down.
        EXPECT_TRUE(Server().ok()) << "the RTSP peer did not start";
        return Server().url(sMount);
    }

    // True as soon as the position is at or past fSeconds, whichever file it belongs to. After a
    // stop or a change of file, a test must first see the old position or path go, or this may
    // succeed on the old one.
    bool WaitForPosition(double fSeconds)
    {
        return cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() >= fSeconds; });
    }

    // The order matters: members are destroyed from the last to the first, so the player goes
    // before the recorder its callbacks write to and the window it draws in.
    NativeTestWindow cWindow;
    PlayerRecorder cRecorder;
    std::unique_ptr<LoggingPlayer> cPlayer;
};

} // namespace

// --- State machine and callbacks -------------------------------------------------------

// The output by machine: the OpenGL output only where OpenGL is a graphics card's, unless set.
TEST(VideoOutputs, OpenGlOnlyWithAGraphicsCardUnlessSet)
{
    using EMode = TVideoOutputs::EMode;
    // bXv says whether the display offers Xv, and sList is the exact list of outputs expected, in
    // order of preference.
    struct Case {
        const char* sMode;
        const char* sRenderer;
        bool bXv;
        const char* sList;
    };
    // Under auto, a software renderer leaves out gpu, and bXv then decides whether xv stays. With
    // a graphics card, or a mode set by name, xv is listed even where bXv is false. The AMD line
    // holds "LLVM" in its name and still counts as a card, so that word alone must not mark
    // software.
    const Case cases[] = {
        {"auto", "llvmpipe (LLVM 15.0.7, 256 bits)", false, "x11"}, {"auto", "softpipe", true, "xv,x11"},
        {"auto", "Software Rasterizer", false, "x11"},
        {"auto", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true, "gpu,xv,x11"},
        {"auto", "AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.7, DRM 3.49)", false, "gpu,xv,x11"},
        {"gpu", "llvmpipe", false, "gpu,xv,x11"}, {"x11", "NVIDIA GeForce GTX 1060/PCIe/SSE2", true, "x11"},
        {"xv", "llvmpipe", false, "xv,x11"}, {"GPU", "llvmpipe", false, "x11"}, // not a mode: auto
    };
    for (const Case& c : cases) {
        const EMode eMode = TVideoOutputs::ModeFromText(c.sMode);
        EXPECT_EQ(TVideoOutputs::ListFor(eMode, TVideoOutputs::IsSoftwareRenderer(c.sRenderer), c.bXv), c.sList)
            << c.sMode << " " << c.sRenderer;
    }
    // Xvfb's OpenGL is Mesa's software renderer, read through EGL.
    EXPECT_TRUE(TVideoOutputs::IsSoftwareRenderer(TVideoOutputs::RendererOfDisplay(true)))
        << TVideoOutputs::RendererOfDisplay(true);
}

TEST_F(PlayerTest, FiniteClipLoadsPlaysAndEnds)
{
    ASSERT_FALSE(ShortClip().empty()) << "ffmpeg could not make the test clip";
    ASSERT_EQ(cPlayer->OpenFile(ShortClip(), true), 0);
    ASSERT_TRUE(cRecorder.WaitForState(mpsEnd));
    const auto yStates = cRecorder.States();
    // Indexing below needs at least two entries. More than three are allowed, so only the first
    // two and the last state are fixed.
    ASSERT_GE(yStates.size(), 3u);
    EXPECT_EQ(yStates[0], mpsLoading);
    EXPECT_EQ(yStates[1], mpsPlay);
    EXPECT_EQ(yStates.back(), mpsEnd);
    EXPECT_EQ(cRecorder.FileOpenCount(), 1);
    EXPECT_EQ(cPlayer->FileName(), ShortClip()); // a local path keeps its path
    EXPECT_NEAR(cPlayer->TotalSeconds(), 2.0, 0.1);
    EXPECT_EQ(cPlayer->VideoWidth(), 320);
    EXPECT_EQ(cPlayer->VideoHeight(), 240);
    EXPECT_GT(cRecorder.ProgressCount(), 0);
}

TEST_F(PlayerTest, PauseAndResumeFollowTheStream)
{
    cPlayer->OpenFile(LiveUrl("vga"), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    ASSERT_EQ(cPlayer->Pause(), 0);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPause));
    ASSERT_EQ(cPlayer->Resume(), 0);
    // An mpsPlay from the first start is already in the list, so the wait looks at the last entry.
    // The list cannot be empty here, since mpsPause was seen before.
    ASSERT_TRUE(cRecorder.WaitFor([&] { return cRecorder.States().back() == mpsPlay; }));
    EXPECT_EQ(cRecorder.States(), (std::vector<TMPVPlayerState>{mpsLoading, mpsPlay, mpsPause, mpsPlay}));
}

TEST_F(PlayerTest, OpeningTwiceRaisesLoadingOnce)
{
    cPlayer->OpenFile(LiveUrl("hd"), true);
    cPlayer->OpenFile(LiveUrl("vga"), true); // replaces the first before it loads
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    // Playing on for a second gives the end of the replaced file time to arrive. Counting the
    // states right after mpsPlay could miss a late one.
    ASSERT_TRUE(WaitForPosition(1.0));
    const auto yStates = cRecorder.States();
    EXPECT_EQ(CountOf(yStates, mpsLoading), 1);
    EXPECT_EQ(CountOf(yStates, mpsEnd), 0); // the replaced file's end changes nothing
    // 640 is the width of "vga"; the "hd" stream that was replaced is 1280 wide, so this tells
    // which of the two plays.
    EXPECT_EQ(cPlayer->VideoWidth(), 640);
}

TEST_F(PlayerTest, LiveStreamKeepsPlaying)
{
    cPlayer->OpenFile(LiveUrl("pal"), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    ASSERT_TRUE(WaitForPosition(3.0));
    // The whole list is compared after three seconds of play, so a pause, an end or a second
    // loading in that time would show as an extra entry.
    EXPECT_EQ(cRecorder.States(), (std::vector<TMPVPlayerState>{mpsLoading, mpsPlay}));
    EXPECT_EQ(cPlayer->GetState(), mpsPlay);
    EXPECT_EQ(cPlayer->VideoWidth(), 720);
    EXPECT_EQ(cPlayer->VideoHeight(), 576);
    // A network address is shown by the stream's title, never with the address.
    EXPECT_EQ(cPlayer->FileName().find("rtsp://"), std::string::npos);
    // It has no duration, which is no failure.
    EXPECT_EQ(cPlayer->ErrorLines(), std::vector<std::string>{});
}

// Cameras whose description leaves the short probe without what it would look for: the
// picture must come all the same, long before the peer's late audio does (20 s).
TEST_F(PlayerTest, LiveProfileShowsThePictureOfCamerasThatDescribeLittle)
{
    for (const char* sMount : {"inband", "lateaudio"}) {
        SCOPED_TRACE(sMount);
        cPlayer->OpenFile(LiveUrl(sMount), true);
        // The limit of 15 s lies below the 20 s after which the late sound starts. A player that
        // held the picture back for the sound would therefore fail here and not just be slow.
        ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() >= 1.0; }, 15s));
        EXPECT_EQ(cPlayer->VideoWidth(), 640);
        EXPECT_EQ(cPlayer->VideoHeight(), 480);
        cPlayer->Stop();
        // The position has to fall back before the next camera is opened; otherwise the wait for
        // 1.0 could be met by the position this one left behind.
        ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() < 1.0; }));
    }
}

// The short probe still gives the recorder the picture's size and codec header, whether the camera
// describes its stream or sends its parameter sets only inside it: the file plays whole.
TEST_F(PlayerTest, RecordingALiveStreamMakesAPlayableFile)
{
    // sSize is written as ffprobe prints it, width and height with a comma between, so it can be
    // compared with the start of the answer.
    const struct {
        const char* sMount;
        const char* sSize;
    } cases[] = {{"hd", "1280,720"}, {"inband", "640,480"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sMount);
        const std::string sFile = MediaDir().path() + "/live-" + c.sMount + ".mp4";
        cPlayer->OpenFile(LiveUrl(c.sMount), true);
        // Recording is switched on only once the stream plays. From 0.2 s to 2.5 s about 2.3 s are
        // recorded, which leaves a margin over the 25 frames asked for below even if the file
        // starts a little late.
        ASSERT_TRUE(WaitForPosition(0.2));
        ASSERT_EQ(cPlayer->SetPropertyString("stream-record", sFile), 0);
        ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() >= 2.5; }));
        // An empty name ends the recording, so the file is finished before ffprobe opens it.
        ASSERT_EQ(cPlayer->SetPropertyString("stream-record", ""), 0);
        // With -count_frames ffprobe decodes the stream and counts what came out, not what the
        // file claims to hold. 2>&1 puts its complaints into the same answer, where they spoil the
        // comparison and appear in the failure message.
        const std::string sProbe = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                   "stream=width,height,nb_read_frames -of csv=p=0 '" +
            sFile + "' 2>&1";
        std::string sAnswer;
        if (FILE* pipe = popen(sProbe.c_str(), "r")) {
            char yLine[256];
            while (fgets(yLine, sizeof yLine, pipe))
                sAnswer += yLine;
            pclose(pipe);
        }
        // "width,height,frames": a second of pictures or more, all decodable.
        ASSERT_EQ(sAnswer.rfind(std::string(c.sSize) + ",", 0), 0u) << sAnswer;
        // The number starts after the size and one comma. For "1280,720,57" the size is 8
        // characters long, so reading begins at offset 9 and gives 57. The ASSERT above makes sure
        // that the offset lies inside the answer.
        EXPECT_GE(std::atoi(sAnswer.c_str() + std::strlen(c.sSize) + 1), 25) << sAnswer;
        cPlayer->Stop();
        ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() < 1.0; }));
    }
}

// The live options hold for the live stream only; the next local file plays as before.
TEST_F(PlayerTest, LiveOptionsEndWithTheLiveStream)
{
    // Values are read as text and compared in libmpv's own notation, which is why the table below
    // has "0.100000" and not 0.1.
    const auto Option = [&](const char* sName) {
        std::string sValue;
        cPlayer->GetPropertyString(sName, sValue, false);
        return sValue;
    };
    // The sound output's buffer is an option of the output, not of the file: it too must end.
    const struct {
        // sLive is the value expected while the camera plays, sFile the one expected once the
        // local clip has taken over.
        const char* sName;
        const char* sLive;
        const char* sFile;
    } cases[] = {{"demuxer-lavf-analyzeduration", "0.100000", "0.000000"}, {"untimed", "yes", "no"},
        {"cache", "no", "auto"}, {"audio-buffer", "0.050000", "0.200000"}};
    cPlayer->OpenFile(LiveUrl("vga"), true);
    ASSERT_TRUE(WaitForPosition(0.5));
    for (const auto& c : cases)
        EXPECT_EQ(Option(c.sName), c.sLive) << c.sName;
    cPlayer->OpenFile(LongClip(), true);
    // The path is waited for first, because the live stream had already passed 0.5 s and its
    // position says nothing about the clip.
    ASSERT_TRUE(cRecorder.WaitFor([&] { return Option("path") == LongClip(); }));
    ASSERT_TRUE(WaitForPosition(0.5));
    for (const auto& c : cases)
        EXPECT_EQ(Option(c.sName), c.sFile) << c.sName;
}

TEST_F(PlayerTest, SecuredStreamWithoutCredentialsReportsTheRefusal)
{
    cPlayer->OpenFile(LiveUrl("secure"), true);
    // Other error lines may come with the refusal, and in any order, so the wait asks only for the
    // code. The loop then looks for the full line and checks its source and level.
    ASSERT_TRUE(cRecorder.WaitFor([&] { return cRecorder.HasErrorContaining("401"); }));
    bool bFound = false;
    for (const auto& cLine : cRecorder.Errors()) {
        if (cLine.sMsg.find("rtsp: method DESCRIBE failed: 401 Unauthorized") != std::string::npos) {
            bFound = true;
            EXPECT_EQ(cLine.sPrefix, "ffmpeg/demuxer");
            EXPECT_EQ(cLine.nLevel, MPV_LOG_LEVEL_ERROR);
        }
    }
    // Without this flag the checks inside the loop would pass unnoticed if the line were never
    // there.
    EXPECT_TRUE(bFound);
    EXPECT_FALSE(cRecorder.HasState(mpsPlay));
    EXPECT_EQ(cPlayer->GetState(), mpsLoading); // the failed load leaves the state as it was
}

TEST_F(PlayerTest, SecuredStreamWithCredentialsPlays)
{
    ASSERT_TRUE(Server().ok());
    cPlayer->OpenFile(Server().urlWithCredentials("secure", RtspTestServer::kUser, RtspTestServer::kPassword), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    EXPECT_FALSE(cRecorder.HasErrorContaining("401"));
    // The name shown to the user must not give away the password that was part of the address.
    EXPECT_EQ(cPlayer->FileName().find(RtspTestServer::kPassword), std::string::npos);
}

TEST_F(PlayerTest, UnreachableAddressReportsAnError)
{
    // The test relies on nothing listening on port 1 of this machine, so the connection fails at
    // once. Any error line will do, as the wording is not what is tested.
    cPlayer->OpenFile("rtsp://127.0.0.1:1/nothing", true);
    ASSERT_TRUE(cRecorder.WaitFor([&] { return !cRecorder.Errors().empty(); }));
    EXPECT_EQ(cPlayer->GetState(), mpsLoading);
}

TEST_F(PlayerTest, QuitGivesEndOnce)
{
    // No file was opened, so there is no loading or playing before the end and the list must hold
    // mpsEnd alone.
    ASSERT_EQ(cPlayer->CommandStr("quit"), 0);
    ASSERT_TRUE(cRecorder.WaitForState(mpsEnd));
    // Time for a second mpsEnd to arrive, if there were one. Without the pause the comparison
    // could run before it.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(cRecorder.States(), (std::vector<TMPVPlayerState>{mpsEnd}));
}

// --- Video output ---------------------------------------------------------------------------

TEST_F(PlayerTest, PictureStaysInsideThePanel)
{
    cPlayer->OpenFile(LiveUrl("hd"), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    ASSERT_TRUE(WaitForPosition(0.5));
    std::string sVo;
    ASSERT_EQ(cPlayer->GetPropertyString("current-vo", sVo, true), 0);
    // Which of the three is used depends on the machine, so each is accepted; "null" or nothing
    // would mean that no picture is drawn.
    EXPECT_TRUE(sVo == "gpu" || sVo == "xv" || sVo == "x11") << sVo;
    EXPECT_EQ(cWindow.foreignTopLevelCount(), 0) << "libmpv opened a window of its own";
    EXPECT_EQ(cPlayer->VideoWidth(), 1280);
    EXPECT_EQ(cPlayer->VideoHeight(), 720);
}

// The program toggles full screen and its floating bar on mouse moves and
// double-clicks over the picture, so libmpv must let them through to the panel.
TEST_F(PlayerTest, PanelGetsTheMouseOverThePicture)
{
    cPlayer->OpenFile(LongClip(), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    ASSERT_TRUE(WaitForPosition(0.3));
    // Throws away what the window received while the clip was loading, so that only the events
    // sent next are counted.
    cWindow.takePointerEvents();
    // Sent to the video output's window rather than moved with the real
    // pointer, which the other tests on this X server share.
    ASSERT_TRUE(cWindow.sendPointerEventsToChild()) << "libmpv made no window inside the panel";
    NativeTestWindow::PointerEvents cSeen;
    ASSERT_TRUE(cRecorder.WaitFor(
        [&] {
            // Each call hands over the events since the last one, and motions and presses may
            // arrive in different rounds, so they are added up. Two presses are needed because a
            // double-click is made of two.
            const auto cNew = cWindow.takePointerEvents();
            cSeen.nMotions += cNew.nMotions;
            cSeen.nPresses += cNew.nPresses;
            return cSeen.nMotions > 0 && cSeen.nPresses >= 2;
        },
        5s))
        << "motions " << cSeen.nMotions << ", presses " << cSeen.nPresses;
}

TEST_F(PlayerTest, ScreenshotIsWritten)
{
    TempDir cDir;
    cPlayer->OpenFile(ShortClip(), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    ASSERT_TRUE(WaitForPosition(0.2));
    cPlayer->Pause();
    ASSERT_EQ(cPlayer->ScreenShotToFile(cDir.file("shot.png"), ""), 0);
    // file_size() throws when the file does not exist, which googletest reports as a failure, so a
    // missing and an empty picture both fail here.
    EXPECT_GT(std::filesystem::file_size(cDir.file("shot.png")), 0u);
}

// --- Commands and writes ------------------------------------------------------------------------

TEST_F(PlayerTest, CommandDropsEmptyElements)
{
    double fSpeed = 0;
    // With the empty elements gone, what is left is "set speed 2". The value is read back from
    // libmpv to show that the remaining words kept their order.
    EXPECT_EQ(cPlayer->Command({"", "set", "", "speed", "2", ""}), 0);
    ASSERT_EQ(cPlayer->GetPropertyDouble("speed", fSpeed, true), 0);
    EXPECT_EQ(fSpeed, 2);
    EXPECT_EQ(cPlayer->CommandList({"set", "", "speed", "1.5"}), 0);
    ASSERT_EQ(cPlayer->GetPropertyDouble("speed", fSpeed, true), 0);
    EXPECT_EQ(fSpeed, 1.5);
    // When nothing is left after the empty elements are dropped, the result is an invalid
    // parameter and not success. The unknown command below is different: any negative code is
    // accepted for it.
    EXPECT_EQ(cPlayer->Command({"", ""}), MPV_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(cPlayer->CommandList({}), MPV_ERROR_INVALID_PARAMETER);
    EXPECT_LT(cPlayer->Command({"no-such-command"}), 0);
    EXPECT_TRUE(cPlayer->Logged("mpv_command="));
}

TEST_F(PlayerTest, FailingCallsReachTheApplicationLog)
{
    std::vector<std::string> yHooked;
    std::mutex cMutex;
    // The hook is static and so serves every player in the process, and it may be called from an
    // event thread, hence the mutex. Only errors about commands are kept, so that unrelated lines
    // cannot upset the comparison.
    TMPVBasePlayer::SetLogHook([&](bool bError, const std::string& sLine) {
        std::lock_guard<std::mutex> cGuard(cMutex);
        if (bError && sLine.rfind("mpv_command=", 0) == 0) {
            yHooked.push_back(sLine);
        }
    });
    const int nResult = cPlayer->Command({"no-such-command"});
    // Taken away before the vector is read and before this function returns, because the lambda
    // refers to local variables that would be gone by the next log line.
    TMPVBasePlayer::SetLogHook(nullptr);
    EXPECT_EQ(yHooked, std::vector<std::string>{"mpv_command=" + std::to_string(nResult)});
}

TEST_F(PlayerTest, ShowTextTakesAnyTextAsOneArgument)
{
    // The samples would break a command put together as one line of text. In the last one the
    // quote would close the argument, and 4000 and x would be read as further arguments.
    for (const char* sText : {"Камера 1", R"(say "hi")", R"(C:\path\)", R"(" 4000 x)"}) {
        EXPECT_EQ(cPlayer->ShowText(sText, 4000), 0) << sText;
    }
}

TEST_F(PlayerTest, CornerTextTakesAnyText)
{
    // Braces with a backslash are style tags in the subtitle format libmpv uses for overlays, and
    // the empty text is a valid call too.
    for (const char* sText : {"Камера 1 — На живо", R"({\an5}" 1 x)", R"(C:\path\)", ""}) {
        EXPECT_EQ(cPlayer->ShowCornerText(sText), 0) << sText;
    }
}

// What libmpv puts on the picture it also writes to its terminal when asked to ("term-osd"), so a
// child process catches that output and says what was shown.
std::string ShownOnTheTerminal(const std::string& sText)
{
    int yPipe[2];
    if (pipe(yPipe) != 0) {
        return "no pipe";
    }
    // The real stderr is kept aside and put back before the result is returned, since the caller
    // prints its answer there for googletest to match.
    const int nStderr = dup(STDERR_FILENO);
    dup2(yPipe[1], STDERR_FILENO);
    NativeTestWindow cWindow;
    LoggingPlayer cPlayer;
    cPlayer.InitPlayer(cWindow.handle(), "", "", "", false, 0.5, nullptr, nullptr);
    cPlayer.SetPropertyString("terminal", "yes");
    cPlayer.SetPropertyString("term-osd", "force");
    cPlayer.ShowText(sText, 4000);
    std::string sOutput;
    const auto tEnd = std::chrono::steady_clock::now() + 20s;
    // Stops at the first sight of the marker "Cam ", with which the text shown must begin, or
    // after 20 s. Without that word the function can only answer "nothing".
    while (sOutput.find("Cam ") == std::string::npos && std::chrono::steady_clock::now() < tEnd) {
        pollfd cPoll{yPipe[0], POLLIN, 0};
        char yBuf[256];
        // Waits at most 100 ms at a time, so the deadline is still checked when no output comes.
        if (poll(&cPoll, 1, 100) > 0) {
            const ssize_t nRead = read(yPipe[0], yBuf, sizeof yBuf);
            // read() gives 0 or -1 when there is nothing to take, and neither may be used as a
            // length.
            sOutput.append(yBuf, nRead > 0 ? size_t(nRead) : 0);
        }
    }
    dup2(nStderr, STDERR_FILENO);
    const size_t nFrom = sOutput.find("Cam ");
    // Cut at the first line end after the marker. If there is none, find_first_of() gives npos,
    // and the very large length that results makes substr() take the rest of the text.
    return nFrom == std::string::npos ? "nothing" : sOutput.substr(nFrom, sOutput.find_first_of("\r\n", nFrom) - nFrom);
}

TEST(ShownText, IsShownAsItIsWithoutExpandingProperties)
{
    // The block runs in a child process, so its redirected stderr and its player do not touch the
    // other tests. The pattern escapes $ and the braces to match them literally: expanded text
    // would show a version in place of the first name and a single $ in place of two.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "shown: %s\n", ShownOnTheTerminal("Cam ${mpv-version} $$ ${path}").c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "shown: Cam \\$\\{mpv-version\\} \\$\\$ \\$\\{path\\}\n");
}

TEST_F(PlayerTest, SeekMovesThePosition)
{
    ASSERT_FALSE(LongClip().empty());
    cPlayer->OpenFile(LongClip(), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
    // Paused, so the position stays where a seek puts it and can be compared within 0.2 s.
    cPlayer->Pause();
    ASSERT_EQ(cPlayer->Seek(5, false), 0);
    ASSERT_TRUE(cRecorder.WaitFor([&] { return std::abs(cPlayer->CurrentSeconds() - 5) < 0.2; }));
    // The second argument makes the seek relative: 5 - 2.5 gives 2.5. Taken as an absolute
    // position, -2.5 could not lead there.
    ASSERT_EQ(cPlayer->Seek(-2.5, true), 0);
    ASSERT_TRUE(cRecorder.WaitFor([&] { return std::abs(cPlayer->CurrentSeconds() - 2.5) < 0.2; }));
}

TEST_F(PlayerTest, VolumeAndSpeedWritesKeepTheirRanges)
{
    double fValue = 0;
    cPlayer->Volume(80);
    cPlayer->Volume(0);      // sends nothing
    cPlayer->Volume(1000.5); // sends nothing
    // Read from libmpv itself: 80 must still be there after the two values outside the range,
    // which shows that they were neither sent nor clamped to a limit.
    ASSERT_EQ(cPlayer->GetPropertyDouble("volume", fValue, true), 0);
    EXPECT_EQ(fValue, 80);
    EXPECT_EQ(cPlayer->GetVolume(), 80);
    cPlayer->PlaybackSpeed(0); // sends nothing
    ASSERT_EQ(cPlayer->GetPropertyDouble("speed", fValue, true), 0);
    EXPECT_EQ(fValue, 1);
    cPlayer->PlaybackSpeed(100);
    ASSERT_EQ(cPlayer->GetPropertyDouble("speed", fValue, true), 0);
    EXPECT_EQ(fValue, 100);
    // These two getters take no argument and give the player's own view of the values, which may
    // follow the writes a little later, so they are waited for.
    ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->Volume() == 80 && cPlayer->PlaybackSpeed() == 100; }));
}

TEST_F(PlayerTest, SetVolumeUnmutesOnlyForASound)
{
    bool bMute = false;
    ASSERT_EQ(cPlayer->SetMute(true), 0);
    // The player must know that it is muted before the volume is set, or the checks that follow
    // would not show what SetVolume() does to a muted player.
    ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->GetMute(); }));
    // Volume 0 is no sound to be heard, so the mute stays; 50 below takes it away.
    ASSERT_EQ(cPlayer->SetVolume(0), 0);
    ASSERT_EQ(cPlayer->GetPropertyBool("mute", bMute, true), 0);
    EXPECT_TRUE(bMute);
    ASSERT_EQ(cPlayer->SetVolume(50), 0);
    ASSERT_EQ(cPlayer->GetPropertyBool("mute", bMute, true), 0);
    EXPECT_FALSE(bMute);
}

TEST_F(PlayerTest, VideoAspectIsTheChosenShapeOrThePicturesOwn)
{
    const auto Aspect = [&] {
        std::string sValue;
        EXPECT_EQ(cPlayer->GetVideoAspect(sValue), 0);
        return sValue;
    };
    EXPECT_EQ(Aspect(), "-1.000000"); // no picture yet
    cPlayer->OpenFile(LiveUrl("pal"), true);
    ASSERT_TRUE(WaitForPosition(0.5));
    // Left the shape asked for, right what is read back. "-1" and "0" both mean the picture's own,
    // 720 / 576 = 1.25, and 16:9 gives 1.777778. Each follows a different shape, so a write that
    // did nothing would be noticed.
    const std::pair<const char*, const char*> yCases[] = {
        {"-1", "1.250000"}, {"16:9", "1.777778"}, {"0", "1.250000"}, {"2.35:1", "2.350000"}, {"1.6", "1.600000"}};
    for (const auto& [sChosen, sRead] : yCases) {
        ASSERT_EQ(cPlayer->SetVideoAspect(sChosen), 0);
        EXPECT_EQ(Aspect(), sRead) << sChosen;
    }
    EXPECT_EQ(cPlayer->SetVideoAspect("wide"), MPV_ERROR_PROPERTY_FORMAT);
    // Exactly one error line: the refused "wide". Reading the shape before there was a picture
    // must therefore have logged none.
    EXPECT_EQ(cPlayer->ErrorLines(),
        std::vector<std::string>{"mpv_set_property(str)=" + std::to_string(MPV_ERROR_PROPERTY_FORMAT)});
}

TEST_F(PlayerTest, FlipAndVideoOutputSwitch)
{
    std::string sValue;
    ASSERT_EQ(cPlayer->FlipVideo(1), 0);
    ASSERT_EQ(cPlayer->GetPropertyString("vf", sValue, true), 0);
    EXPECT_NE(sValue.find("vflip"), std::string::npos);
    // Turning the flip off has to leave the filter list empty, not holding a filter that does
    // nothing.
    ASSERT_EQ(cPlayer->FlipVideo(0), 0);
    ASSERT_EQ(cPlayer->GetPropertyString("vf", sValue, true), 0);
    EXPECT_EQ(sValue, "");

    // The outputs chosen for this machine (Xvfb: X11's), remembered across a stop.
    EXPECT_EQ(cPlayer->GetVideoOutputDriver(), TVideoOutputs::Chosen());
    // After this the driver reads "null", so the list that ReparentVideo() restores can only come
    // from what the player remembered.
    ASSERT_EQ(cPlayer->StopVideoOutput(), 0);
    EXPECT_EQ(cPlayer->GetVideoOutputDriver(), "null");
    ASSERT_EQ(cPlayer->ReparentVideo(cWindow.handle(), ""), 0); // back to the remembered outputs
    EXPECT_EQ(cPlayer->GetVideoOutputDriver(), TVideoOutputs::Chosen());
}

TEST_F(PlayerTest, SetTrackPrefersTheFirstMatchByTitleOrID)
{
    // Let the engine's own first (empty) track-list report pass, then hand it a list of ours.
    ASSERT_TRUE(cRecorder.WaitFor([&] { return cRecorder.PropertyChangeCount(12) > 0; }));
    // 12 is the number under which the player watches the track list. With the watch ended, a
    // later report from libmpv cannot replace the list made here.
    ASSERT_EQ(cPlayer->UnobserveProperty(12), 0);
    EXPECT_TRUE(cPlayer->ErrorLines().empty());

    TMPVNode cTracks;
    const struct {
        int nID;
        const char* sTitle;
    } yAudio[] = {{5, "2"}, {2, ""}};
    // Builds what libmpv would send: a list whose entries have no name, each of them a map with
    // id, type and title. AddNode() takes each node by unique_ptr, so the tree owns its parts.
    for (const auto& cAudio : yAudio) {
        auto cTrack = std::make_unique<TMPVNode>();
        auto cId = std::make_unique<TMPVNode>();
        cId->AsInt64(cAudio.nID);
        auto cType = std::make_unique<TMPVNode>();
        cType->AsString("audio");
        auto cTitle = std::make_unique<TMPVNode>();
        cTitle->AsString(cAudio.sTitle);
        cTrack->AddNode("id", std::move(cId));
        cTrack->AddNode("type", std::move(cType));
        cTrack->AddNode("title", std::move(cTitle));
        cTracks.AddNode("", std::move(cTrack));
    }
    // The C tree is made for this one call and freed right after it, so the player must have taken
    // what it needs by the time DoEventPropertyChange() returns.
    mpv_node* pTree = cTracks.GenerateMPVNode();
    mpv_event_property cProp{"track-list", MPV_FORMAT_NODE, pTree};
    cPlayer->DoEventPropertyChange(12, &cProp);
    TMPVNode::FreeNode(pTree, false);

    // Asked for "2", the search meets track 5 with the title "2" and track 2 with that id, and 5
    // must win. No file is open, so libmpv just keeps the value and even "7" can be read back.
    const std::vector<std::pair<std::string, std::string>> yCases = {
        {"2", "5"},   // the title "2" comes before the id 2
        {"no", "no"}, // libmpv's own words pass through
        {"7", "7"},   // no such track: sent as the text
    };
    for (const auto& [sAsk, sSelected] : yCases) {
        std::string sAid;
        ASSERT_EQ(cPlayer->SetAudioTrack(sAsk), 0) << sAsk;
        ASSERT_EQ(cPlayer->GetCurrentTrackID(trkAudio, sAid), 0);
        EXPECT_EQ(sAid, sSelected) << sAsk;
    }
}

TEST_F(PlayerTest, SecondInitStartsAFreshInstance)
{
    // The player from SetUp() is started again without being ended first. The recorder is not
    // attached anew, so the mpsPlay below also shows that the callbacks outlive the restart.
    ASSERT_EQ(cPlayer->InitPlayer(cWindow.handle(), "", "", "", true, 0.5, nullptr, nullptr), 0);
    EXPECT_NE(cPlayer->Handle(), nullptr);
    cPlayer->OpenFile(ShortClip(), true);
    ASSERT_TRUE(cRecorder.WaitForState(mpsPlay));
}

// --- Teardown ------------------------------------------------------------------------------------

// Destroying a player on this (the "UI") thread while its event thread is busy
// raising callbacks must neither hang nor crash, and nothing may be called after.
TEST(PlayerTeardown, DestroyWhileCallbacksFire)
{
    NativeTestWindow cWindow;
    ASSERT_TRUE(cWindow.ok());
    ASSERT_TRUE(Server().ok());
    // Atomic because the callbacks count on the player's thread while this one reads.
    std::atomic<int> nCalls{0};
    const auto cTouch = [&](TMPVBasePlayer* cSender) {
        // A handler that reads the player as the windows' handlers do.
        cSender->GetState();
        cSender->FileName();
        ++nCalls;
    };
    const std::vector<std::string> yMounts = {"hd", "vga", "pal"};
    for (int i = 0; i < 9; ++i) {
        auto cPlayer = std::make_unique<TMPVBasePlayer>();
        cPlayer->OnStateChged([&](TMPVBasePlayer* c, TMPVPlayerState) { cTouch(c); });
        cPlayer->OnProgress([&](TMPVBasePlayer* c, double, double) { cTouch(c); });
        cPlayer->OnErrorMessage([&](TMPVBasePlayer* c, const std::string&, int, const std::string&) { cTouch(c); });
        cPlayer->OnPropertyChanged([&](TMPVBasePlayer* c, std::uint64_t, mpv_format, void*) { cTouch(c); });
        ASSERT_EQ(cPlayer->InitPlayer(cWindow.handle(), "", "", "", false, 0.5, nullptr, nullptr), 0);
        // The remainder of i by 3 picks the camera and also whether to wait. Rounds 0, 3 and 6
        // destroy the player at once; the others wait i times 150 ms, from 150 ms in round 1 to
        // 1200 ms in round 8.
        cPlayer->OpenFile(Server().url(yMounts[i % yMounts.size()]), true);
        // Loading, just playing, and well into playback.
        const auto tUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(i % 3 == 0 ? 0 : i * 150);
        while (std::chrono::steady_clock::now() < tUntil) {
            std::this_thread::sleep_for(5ms);
        }
        // Every other round stops first, so the player is destroyed both after a stop and straight
        // out of loading or playing.
        if (i % 2 == 0) {
            cPlayer->Stop();
        }
        cPlayer.reset();
        // Taken after the destructor has returned. A callback still on its way would raise the
        // count within the 20 ms that follow.
        const int nAfter = nCalls.load();
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(nCalls.load(), nAfter) << "a callback ran after the player was destroyed";
    }
    // Without any callback in the nine rounds, the checks above would have proved nothing.
    EXPECT_GT(nCalls.load(), 0);
}

// The four-pane window plays four cameras at once in one process.
TEST(PlayerPanes, FourPlayersPlayAtOnce)
{
    ASSERT_TRUE(Server().ok());
    struct Pane { // the player goes first, then its recorder and window
        NativeTestWindow cWindow{320, 240};
        PlayerRecorder cRecorder;
        TMPVBasePlayer cPlayer;
    };
    // Held by pointer so that a pane keeps its address when the vector grows: the callbacks refer
    // to the recorder inside it.
    std::vector<std::unique_ptr<Pane>> yPanes;
    const std::vector<std::string> yMounts = {"hd", "pal", "vga", "hd"};
    for (const std::string& sMount : yMounts) {
        auto cPane = std::make_unique<Pane>();
        ASSERT_TRUE(cPane->cWindow.ok());
        cPane->cRecorder.Attach(cPane->cPlayer);
        ASSERT_EQ(cPane->cPlayer.InitPlayer(cPane->cWindow.handle(), "", "", "", false, 0.5, nullptr, nullptr), 0);
        cPane->cPlayer.OpenFile(Server().url(sMount), true);
        yPanes.push_back(std::move(cPane));
    }
    for (auto& cPane : yPanes) {
        // EXPECT, so that one pane that fails does not hide how the others fare. The panes play
        // side by side, so the later waits are usually short.
        EXPECT_TRUE(cPane->cRecorder.WaitFor([&] { return cPane->cPlayer.CurrentSeconds() > 1.0; }));
        EXPECT_EQ(cPane->cPlayer.GetState(), mpsPlay);
        EXPECT_EQ(cPane->cWindow.foreignTopLevelCount(), 0);
    }
    EXPECT_EQ(yPanes[1]->cPlayer.VideoWidth(), 720);
}

// Xlib has one error handler for the process, yet libmpv's X11 output sets its own for every player
// and puts Xlib's default back, which ends the process, as each one ends. An X error on any
// connection, while players play, after one of them ended or after all, is passed over.
TEST(PlayerPanes, AnXErrorWhilePlayersComeAndGoLeavesTheProcessRunning)
{
    ASSERT_TRUE(Server().ok());
    // Getting back from CauseXError() at all is half the proof, since Xlib's default handler would
    // have ended the process. The count is compared with > because errors from the players may be
    // added to it at the same time.
    const auto PassedOver = [] {
        const long nBefore = TXlibGuard::PassedOver();
        CauseXError();
        return TXlibGuard::PassedOver() > nBefore;
    };
    struct Pane {
        NativeTestWindow cWindow{320, 240};
        PlayerRecorder cRecorder;
        TMPVBasePlayer cPlayer;
    };
    std::vector<std::unique_ptr<Pane>> yPanes;
    for (int i = 0; i < 2; ++i) {
        auto cPane = std::make_unique<Pane>();
        ASSERT_TRUE(cPane->cWindow.ok());
        cPane->cRecorder.Attach(cPane->cPlayer);
        ASSERT_EQ(cPane->cPlayer.InitPlayer(cPane->cWindow.handle(), "", "", "", true, 0.5, nullptr, nullptr), 0);
        cPane->cPlayer.OpenFile(Server().url("vga"), true);
        yPanes.push_back(std::move(cPane));
    }
    for (auto& cPane : yPanes)
        ASSERT_TRUE(cPane->cRecorder.WaitFor([&] { return cPane->cPlayer.CurrentSeconds() > 0.5; }));
    EXPECT_TRUE(PassedOver()) << "while both play";
    // Ends only the first player and keeps its pane, so its window is still there and the second
    // player goes on playing meanwhile.
    yPanes.front()->cPlayer.UninitPlayer();
    EXPECT_TRUE(PassedOver()) << "after one ended";
    // The position is measured from here, as the second player had passed 0.5 s before the first
    // one ended. Only progress made since then counts.
    const double fPlayed = yPanes.back()->cPlayer.CurrentSeconds();
    EXPECT_TRUE(yPanes.back()->cRecorder.WaitFor([&] {
        return yPanes.back()->cPlayer.CurrentSeconds() > fPlayed + 0.5;
    })) << "the other stopped playing";
    yPanes.clear();
    EXPECT_TRUE(PassedOver()) << "after both ended";
}

TEST(PlayerTeardown, DestroyOfANeverInitialisedPlayerDoesNothing)
{
    TMPVBasePlayer cPlayer;
    // Called on a player that was never started, and followed by the destructor, so ending it must
    // cope with having no libmpv handle.
    cPlayer.UninitPlayer();
    EXPECT_EQ(cPlayer.Handle(), nullptr);
}
