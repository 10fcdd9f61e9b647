// rtsp:// addresses received by GStreamer and played by the real libmpv, against the RTSP peer on
// 127.0.0.1: what plays, what is refused, what ends, and what libmpv is left to read itself.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "player/mpvnames.h"
#include "player/rtspreception.h"
#include "tests/player/loggingplayer.h"
#include "tests/player/nativetestwindow.h"
#include "tests/player/playerrecorder.h"
#include "tests/support/rtsptestserver.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"

namespace {

using namespace std::chrono_literals;

const std::string kGStreamerPath = std::string(mpvname::kGstProtocol) + "://";

class ReceptionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cWindow.ok()) << "no X server: run the tests under xvfb-run";
        ASSERT_TRUE(cServer.ok()) << "the RTSP peer did not start";
        TRtspReception::UseGStreamer(true); // the default, made ready as the settings do
        cPlayer = std::make_unique<LoggingPlayer>();
        cRecorder.Attach(*cPlayer);
        ASSERT_EQ(cPlayer->InitPlayer(cWindow.handle(), "", "", "", false, 0.5, nullptr, nullptr), 0);
    }

    void TearDown() override
    {
        cPlayer.reset();
        TRtspReception::UseGStreamer(true);
    }

    std::string Text(const char* sName)
    {
        std::string sValue;
        cPlayer->GetPropertyString(sName, sValue, false);
        return sValue;
    }

    bool Flag(const char* sName)
    {
        bool bValue = false;
        cPlayer->GetPropertyBool(sName, bValue, false);
        return bValue;
    }

    // Playing: the position has moved on past a second.
    bool WaitForPicture()
    {
        return cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() >= 1.0; });
    }

    void StopAndWait()
    {
        cPlayer->Stop();
        ASSERT_TRUE(cRecorder.WaitFor([&] { return Flag(mpvname::kIdleActive) && cPlayer->CurrentSeconds() < 1.0; }));
    }

    bool Ended() { return Flag(mpvname::kEofReached) || Flag(mpvname::kIdleActive); }

    NativeTestWindow cWindow;
    RtspTestServer cServer; // each test its own: some kill or stop it
    PlayerRecorder cRecorder;
    std::unique_ptr<LoggingPlayer> cPlayer;
};

} // namespace

TEST_F(ReceptionTest, GStreamerReceivesAndLibmpvPlays)
{
    const struct {
        const char* sMount;
        std::int64_t nWidth;
        std::int64_t nHeight;
    } yCases[] = {{"hd", 1280, 720}, {"fullhd", 1920, 1080}, {"manytracks", 320, 240}};
    for (const auto& cCase : yCases) {
        SCOPED_TRACE(cCase.sMount);
        ASSERT_EQ(cPlayer->OpenFile(cServer.url(cCase.sMount), true), 0);
        ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->VideoWidth() == cCase.nWidth; }));
        ASSERT_TRUE(WaitForPicture());
        EXPECT_EQ(Text(mpvname::kPath).rfind(kGStreamerPath, 0), 0u) << Text(mpvname::kPath);
        EXPECT_EQ(cPlayer->VideoWidth(), cCase.nWidth);
        EXPECT_EQ(cPlayer->VideoHeight(), cCase.nHeight);
        EXPECT_TRUE(cPlayer->IsLive());
        EXPECT_EQ(cPlayer->GetState(), mpsPlay);
        StopAndWait();
    }
    EXPECT_TRUE(cPlayer->Logged("rtsp: GStreamer receives rtsp://127.0.0.1:"));
    EXPECT_EQ(cPlayer->ErrorLines(), std::vector<std::string>{});
}

// A wrong login is reported in the words libmpv's own reading uses, which the program knows as a
// refused login; the right one plays, and neither password reaches the log.
TEST_F(ReceptionTest, WrongLoginIsRefusedAndTheRightOnePlays)
{
    cPlayer->OpenFile(cServer.urlWithCredentials("secure", RtspTestServer::kUser, "wrong"), true);
    ASSERT_TRUE(cRecorder.WaitFor([&] { return cRecorder.HasErrorContaining(mpvname::kOpenFailedLine); }));
    bool bRefusal = false;
    for (const auto& cLine : cRecorder.Errors()) {
        if (cLine.sMsg.find("401") != std::string::npos) {
            bRefusal = true;
            EXPECT_EQ(cLine.sPrefix.rfind(mpvname::kFFmpegLogPrefix, 0), 0u) << cLine.sPrefix;
        }
    }
    EXPECT_TRUE(bRefusal);
    ASSERT_TRUE(cRecorder.WaitFor([&] { return Ended(); }));
    EXPECT_FALSE(cRecorder.HasState(mpsPlay));

    cPlayer->OpenFile(cServer.urlWithCredentials("secure", RtspTestServer::kUser, RtspTestServer::kPassword), true);
    ASSERT_TRUE(WaitForPicture());
    EXPECT_EQ(Text(mpvname::kPath).rfind(kGStreamerPath, 0), 0u);
    EXPECT_FALSE(cPlayer->Logged("wrong"));
    EXPECT_FALSE(cPlayer->Logged(RtspTestServer::kPassword));
}

// The camera dies while it plays: the stream ends, so whoever watches it can reconnect.
TEST_F(ReceptionTest, StreamEndsWhenTheCameraDies)
{
    cPlayer->OpenFile(cServer.url("vga"), true);
    ASSERT_TRUE(WaitForPicture());
    cServer.Kill();
    ASSERT_TRUE(cRecorder.WaitFor([&] { return Ended(); }));
    // A camera that went away mid-stream is no failure to name: nothing that reads as a reason.
    EXPECT_FALSE(cRecorder.HasErrorContaining("401"));
    EXPECT_FALSE(cRecorder.HasErrorContaining("refused"));
}

// A camera that takes the connection and never answers leaves libmpv waiting in a read; stopping it,
// opening something else and destroying the player all come back.
TEST_F(ReceptionTest, StopAndDestroyEndAReadThatWaits)
{
    cServer.Suspend();
    cPlayer->OpenFile(cServer.url("vga"), true);
    ASSERT_TRUE(cRecorder.WaitFor([&] { return Text(mpvname::kPath).rfind(kGStreamerPath, 0) == 0; }));
    std::this_thread::sleep_for(500ms); // into the read
    StopAndWait();

    cPlayer->OpenFile(cServer.url("hd"), true);
    std::this_thread::sleep_for(500ms);
    cPlayer.reset(); // returns: the waiting read was let go
    cServer.Continue();
}

namespace {

// What ffprobe finds in a recorded file.
struct Probed {
    double fSeconds = 0;
    bool bAudio = false;
    int nFrames = 0;
    bool bDtsRises = true;            // every picture's decoding time after the one before
    std::vector<std::string> yFaults; // the decoder's complaints
};

std::string Output(const std::string& sCommand)
{
    std::string sText;
    if (FILE* pPipe = popen(sCommand.c_str(), "r")) {
        char aBuf[4096];
        for (std::size_t n; (n = fread(aBuf, 1, sizeof aBuf, pPipe)) > 0;)
            sText.append(aBuf, n);
        pclose(pPipe);
    }
    return sText;
}

Probed Probe(const std::string& sFile)
{
    Probed cProbed;
    std::istringstream cFormat(
        Output("ffprobe -v error -show_entries format=duration:stream=codec_type -of default=nw=1 '" + sFile + "'"));
    for (std::string sLine; std::getline(cFormat, sLine);) {
        if (sLine.rfind("duration=", 0) == 0)
            cProbed.fSeconds = std::atof(sLine.c_str() + 9);
        cProbed.bAudio = cProbed.bAudio || sLine == "codec_type=audio";
    }
    std::istringstream cPackets(
        Output("ffprobe -v error -select_streams v -show_entries packet=dts_time -of csv=p=0 '" + sFile + "'"));
    double fLast = -1e9;
    for (std::string sLine; std::getline(cPackets, sLine); ++cProbed.nFrames) {
        const double fDts = sLine == "N/A" ? -1e9 : std::atof(sLine.c_str());
        cProbed.bDtsRises = cProbed.bDtsRises && fDts > fLast;
        fLast = fDts;
    }
    std::istringstream cDecoded(Output("ffmpeg -v error -i '" + sFile + "' -map 0:v -f null - 2>&1"));
    for (std::string sLine; std::getline(cDecoded, sLine);)
        if (sLine.rfind("[h264", 0) == 0 || sLine.rfind("[hevc", 0) == 0 || sLine.rfind("[mjpeg", 0) == 0)
            cProbed.yFaults.push_back(sLine);
    return cProbed;
}

} // namespace

// What is recorded from an RTSP stream is a file libmpv plays back, with its picture (and its sound),
// as long as the recording ran and with decoding times that only grow: with B-frames too, whose
// decoding order is not the order they are shown in, and after the recording went on into a second
// file. GStreamer records what it receives, picture and sound: sound the container cannot hold as
// it comes (G.711 in MP4) is encoded for it.
TEST_F(ReceptionTest, RecordingIsAPlayableFileOfTheRightLength)
{
    TempDir cDir("zelto-gstrecord");
    const struct {
        const char* sMount;
        bool bGStreamer;
        bool bAudio;
    } yStreams[] = {{"vga", true, false}, {"bframes", true, false}, {"sound", true, true}, {"alaw", true, true},
        {"mulaw", true, true}, {"opus", true, true}, {"mjpeg", true, false}, {"h265", true, false}};
    const double kSeconds = 3.0;
    // Without a sound card libmpv would drop the sound track, and its recorder with it.
    ASSERT_EQ(cPlayer->SetPropertyString("ao", "null"), 0);
    for (const auto& cStream : yStreams) {
        for (const char* sExtension : {".mp4", ".mkv"}) {
            SCOPED_TRACE(std::string(cStream.sMount) + sExtension);
            const std::vector<std::string> yFiles = {cDir.path() + "/" + cStream.sMount + sExtension,
                cDir.path() + "/" + cStream.sMount + "_2" + sExtension};
            cPlayer->OpenFile(cServer.url(cStream.sMount), true);
            ASSERT_TRUE(WaitForPicture());
            EXPECT_EQ(Text(mpvname::kPath).rfind(kGStreamerPath, 0) == 0, cStream.bGStreamer) << Text(mpvname::kPath);
            for (const std::string& sFile : yFiles) {
                ASSERT_EQ(cPlayer->SetPropertyString(mpvname::kStreamRecord, sFile), 0);
                EXPECT_EQ(Text(mpvname::kStreamRecord), sFile);
                const double fFrom = cPlayer->CurrentSeconds();
                ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() >= fFrom + kSeconds; }));
            }
            ASSERT_EQ(cPlayer->SetPropertyString(mpvname::kStreamRecord, ""), 0);
            EXPECT_EQ(Text(mpvname::kStreamRecord), "");
            StopAndWait();

            for (const std::string& sFile : yFiles) {
                SCOPED_TRACE(sFile);
                ASSERT_TRUE(std::filesystem::exists(sFile));
                const Probed cProbed = Probe(sFile);
                // It begins at a key frame (one a second) and ends with the last frame in.
                EXPECT_GT(cProbed.fSeconds, kSeconds - 1.2);
                EXPECT_LT(cProbed.fSeconds, kSeconds + 1.2);
                // 25 frames a second: the length is that of the frames in it.
                EXPECT_NEAR(cProbed.fSeconds, cProbed.nFrames / 25.0, 0.3) << cProbed.nFrames << " frames";
                if (std::string(sExtension) == ".mp4") { // Matroska carries no decoding times to read back
                    EXPECT_TRUE(cProbed.bDtsRises);
                }
                EXPECT_EQ(cProbed.yFaults, std::vector<std::string>{});
                EXPECT_EQ(cProbed.bAudio, cStream.bAudio);

                cPlayer->OpenFile(sFile, true);
                ASSERT_TRUE(cRecorder.WaitFor([&] {
                    return Text(mpvname::kPath) == sFile && cPlayer->GetState() == mpsPlay &&
                        cPlayer->CurrentSeconds() > 0.5;
                }));
                EXPECT_EQ(cPlayer->VideoWidth(), 640);
                EXPECT_EQ(cPlayer->VideoHeight(), 480);
                StopAndWait();
            }
        }
    }
}

// What GStreamer does not receive is read by libmpv as before, and the log says why, once; libmpv's
// reading as the settings' choice is not worth a line.
TEST_F(ReceptionTest, LibmpvReadsWhatGStreamerDoesNot)
{
    TempDir cDir("zelto-gstfallback");
    const std::string sClip = MakeTestClip(cDir.path(), 3.0);
    ASSERT_FALSE(sClip.empty()) << "ffmpeg could not make the test clip";
    const struct {
        std::string sUrl;
        bool bForced;
        const char* sLogged; // nullptr: nothing said about RTSP
    } yCases[] = {
        {sClip, false, nullptr},
        {cServer.url("l16"), false, "no GStreamer reception for sound in L16"},
        {cServer.url("vga"), true, nullptr},
    };
    for (const auto& cCase : yCases) {
        SCOPED_TRACE(cCase.sUrl);
        TRtspReception::UseGStreamer(!cCase.bForced);
        const std::size_t nLinesBefore = cPlayer->LogLines().size();
        cPlayer->OpenFile(cCase.sUrl, true);
        ASSERT_TRUE(cRecorder.WaitFor(
            [&] { return Text(mpvname::kPath) == cCase.sUrl && cPlayer->CurrentSeconds() >= 1.0; }, 20s));
        int nSaid = 0;
        const auto yLines = cPlayer->LogLines();
        for (std::size_t i = nLinesBefore; i < yLines.size(); ++i) {
            if (yLines[i].rfind("rtsp: ", 0) == 0) {
                ++nSaid;
                EXPECT_NE(yLines[i].find("rtsp: libmpv reads"), std::string::npos) << yLines[i];
                EXPECT_NE(yLines[i].find(cCase.sLogged ? cCase.sLogged : "?"), std::string::npos) << yLines[i];
            }
        }
        EXPECT_EQ(nSaid, cCase.sLogged ? 1 : 0);
        StopAndWait();
    }
}

namespace {

// The codec of libmpv's first track of sType ("video", "audio"); empty when it has none.
std::string TrackCodec(LoggingPlayer& cPlayer, const std::string& sType)
{
    std::int64_t nCount = 0;
    cPlayer.GetPropertyInt64("track-list/count", nCount, false);
    for (std::int64_t i = 0; i < nCount; ++i) {
        const std::string sTrack = "track-list/" + std::to_string(i) + "/";
        std::string sValue;
        cPlayer.GetPropertyString(sTrack + "type", sValue, false);
        if (sValue == sType) {
            cPlayer.GetPropertyString(sTrack + "codec", sValue, false);
            return sValue;
        }
    }
    return {};
}

struct CameraKind {
    const char* sMount;
    const char* sVideoCodec;
    const char* sAudioCodec; // nullptr: no sound
    std::int64_t nWidth;
    std::int64_t nHeight;
};

// The cameras as they are sold: H.264 with every sound cameras send, Motion JPEG, H.265, B-frames,
// and sound that comes long after the picture.
const CameraKind kCameraKinds[] = {
    {"vga", "h264", nullptr, 640, 480},
    {"alaw", "h264", "pcm_s16le", 640, 480},
    {"mulaw", "h264", "pcm_s16le", 640, 480},
    {"sound", "h264", "aac", 640, 480},
    {"opus", "h264", "opus", 640, 480},
    {"mjpeg", "mjpeg", nullptr, 640, 480},
    {"h265", "hevc", nullptr, 640, 480},
    {"bframes", "h264", nullptr, 640, 480},
    {"lateaudio", "h264", "pcm_s16le", 640, 480},
};

} // namespace

// Every kind of camera is received by GStreamer and played, its sound beside its picture; a camera
// whose sound comes late shows its picture before any sound has come.
TEST_F(ReceptionTest, GStreamerReceivesEveryKindOfCamera)
{
    ASSERT_EQ(cPlayer->SetPropertyString("ao", "null"), 0);
    for (const CameraKind& cKind : kCameraKinds) {
        SCOPED_TRACE(cKind.sMount);
        ASSERT_EQ(cPlayer->OpenFile(cServer.url(cKind.sMount), true), 0);
        ASSERT_TRUE(WaitForPicture());
        EXPECT_EQ(Text(mpvname::kPath).rfind(kGStreamerPath, 0), 0u) << Text(mpvname::kPath);
        EXPECT_EQ(cPlayer->VideoWidth(), cKind.nWidth);
        EXPECT_EQ(cPlayer->VideoHeight(), cKind.nHeight);
        EXPECT_EQ(TrackCodec(*cPlayer, "video"), cKind.sVideoCodec);
        EXPECT_EQ(TrackCodec(*cPlayer, "audio"), cKind.sAudioCodec ? cKind.sAudioCodec : "");
        if (std::string(cKind.sMount) == "lateaudio") {
            EXPECT_EQ(Text("audio-pts"), "") << "the picture waited for the sound";
        } else if (cKind.sAudioCodec) {
            EXPECT_TRUE(cRecorder.WaitFor([&] { return !Text("audio-pts").empty(); })) << "no sound played";
        }
        StopAndWait();
    }
    EXPECT_EQ(cPlayer->ErrorLines(), std::vector<std::string>{});
}

// A camera with B-frames plays at the first connection, every time: one whose every client gets a
// stream of its own, and one whose stream is shared, which a client joins between two key frames.
TEST_F(ReceptionTest, BFrameCameraPlaysAtEveryConnection)
{
    for (int i = 0; i < 20; ++i) {
        const char* sMount = i % 2 ? "bframes" : "sharedbframes";
        SCOPED_TRACE(std::string(sMount) + ", connection " + std::to_string(i + 1));
        ASSERT_EQ(cPlayer->OpenFile(cServer.url(sMount), true), 0);
        ASSERT_TRUE(WaitForPicture());
        EXPECT_EQ(Text(mpvname::kPath).rfind(kGStreamerPath, 0), 0u) << Text(mpvname::kPath);
        StopAndWait();
    }
    EXPECT_EQ(cPlayer->ErrorLines(), std::vector<std::string>{});
}

// A camera that changes its picture size goes on without a reconnect, each new size shown; a
// recording made across the changes holds the pictures of every size.
TEST_F(ReceptionTest, PictureSizeChangesWithoutAReconnect)
{
    TempDir cDir("zelto-gstsizes");
    for (const char* sExtension : {".mkv", ".mp4"}) {
        SCOPED_TRACE(sExtension);
        const std::string sFile = cDir.path() + "/sizes" + sExtension;
        ASSERT_EQ(cPlayer->OpenFile(cServer.url("sizes"), true), 0);
        ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->VideoWidth() == 640 && cPlayer->CurrentSeconds() > 0; }));
        const int nOpened = cRecorder.FileOpenCount();
        ASSERT_EQ(cPlayer->SetPropertyString(mpvname::kStreamRecord, sFile), 0);
        for (const std::int64_t nWidth : {1920, 320}) {
            ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->VideoWidth() == nWidth; })) << nWidth;
        }
        ASSERT_EQ(cPlayer->SetPropertyString(mpvname::kStreamRecord, ""), 0);
        EXPECT_EQ(cRecorder.FileOpenCount(), nOpened);
        EXPECT_EQ(Text(mpvname::kPath).rfind(kGStreamerPath, 0), 0u) << Text(mpvname::kPath);
        StopAndWait();

        std::istringstream cSizes(
            Output("ffprobe -v error -select_streams v -show_entries frame=width -of default=nw=1:nk=1 '" + sFile +
                "' | grep . | uniq"));
        std::vector<std::string> ySizes;
        for (std::string sLine; std::getline(cSizes, sLine);)
            ySizes.push_back(sLine);
        EXPECT_EQ(ySizes, (std::vector<std::string>{"640", "1920", "320"}));
        EXPECT_EQ(Probe(sFile).yFaults, std::vector<std::string>{});
    }
    EXPECT_EQ(cPlayer->ErrorLines(), std::vector<std::string>{});
}

// A recording cut off while it is written (the program killed, the power gone) plays to what it
// holds: a copy taken mid-way has its picture and sound.
TEST_F(ReceptionTest, RecordingCutOffMidwayPlays)
{
    TempDir cDir("zelto-gstcut");
    ASSERT_EQ(cPlayer->SetPropertyString("ao", "null"), 0);
    for (const char* sExtension : {".mp4", ".mkv"}) {
        SCOPED_TRACE(sExtension);
        const std::string sFile = cDir.path() + "/alaw" + sExtension;
        const std::string sCut = cDir.path() + "/cut" + sExtension;
        cPlayer->OpenFile(cServer.url("alaw"), true);
        ASSERT_TRUE(WaitForPicture());
        ASSERT_EQ(cPlayer->SetPropertyString(mpvname::kStreamRecord, sFile), 0);
        const double fFrom = cPlayer->CurrentSeconds();
        ASSERT_TRUE(cRecorder.WaitFor([&] { return cPlayer->CurrentSeconds() >= fFrom + 3.5; }));
        std::filesystem::copy_file(sFile, sCut);
        ASSERT_EQ(cPlayer->SetPropertyString(mpvname::kStreamRecord, ""), 0);
        StopAndWait();

        const Probed cProbed = Probe(sCut);
        EXPECT_TRUE(cProbed.bAudio);
        EXPECT_GE(cProbed.nFrames, 25) << "not a second of pictures";
        EXPECT_EQ(cProbed.yFaults, std::vector<std::string>{});
    }
}
