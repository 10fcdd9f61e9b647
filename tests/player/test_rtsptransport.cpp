// The transports an open of an RTSP address may use, as both readers take them.
#include <gtest/gtest.h>

#include "player/rtsptransport.h"

namespace {

using EChoice = TRtspTransport::EChoice;
using EMode = TRtspTransport::EMode;

class Transport : public testing::Test {
protected:
    void TearDown() override { TRtspTransport::SetMode(EMode::Auto); }
};

} // namespace

// TCP first; after a failed open, every transport; after another, TCP again; the login in the
// address does not make it another camera, and another address keeps its own turn.
TEST_F(Transport, AutoTakesTcpFirstAndEveryTransportAfterAFailure)
{
    const std::string sCamera = "rtsp://127.0.0.1:8554/one";
    const std::string sOther = "rtsp://127.0.0.1:8554/two";
    EXPECT_EQ(TRtspTransport::ChoiceFor(sCamera), EChoice::Tcp);
    TRtspTransport::OpenFailed("rtsp://viewer:s3cret@127.0.0.1:8554/one");
    EXPECT_EQ(TRtspTransport::ChoiceFor(sCamera), EChoice::Every);
    EXPECT_EQ(TRtspTransport::ChoiceFor("rtsp://viewer:other@127.0.0.1:8554/one"), EChoice::Every);
    EXPECT_EQ(TRtspTransport::ChoiceFor(sOther), EChoice::Tcp);
    TRtspTransport::OpenFailed(sCamera);
    EXPECT_EQ(TRtspTransport::ChoiceFor(sCamera), EChoice::Tcp);
}

// A forced mode is the one transport, whatever failed before, and failures under it leave Auto's
// turns as they were.
TEST_F(Transport, AForcedModeIsTheOnlyTransport)
{
    const std::string sCamera = "rtsp://127.0.0.1:8554/forced";
    const struct {
        EMode eMode;
        EChoice eChoice;
        const char* sLavf;
    } yCases[] = {
        {EMode::Tcp, EChoice::Tcp, "tcp"},
        {EMode::Udp, EChoice::Udp, "udp"},
        {EMode::Multicast, EChoice::Multicast, "udp_multicast"},
    };
    for (const auto& cCase : yCases) {
        SCOPED_TRACE(TRtspTransport::TextOf(cCase.eMode));
        TRtspTransport::SetMode(cCase.eMode);
        TRtspTransport::OpenFailed(sCamera);
        EXPECT_EQ(TRtspTransport::ChoiceFor(sCamera), cCase.eChoice);
        EXPECT_EQ(TRtspTransport::LavfFlags(cCase.eChoice), cCase.sLavf);
    }
    TRtspTransport::SetMode(EMode::Auto);
    EXPECT_EQ(TRtspTransport::ChoiceFor(sCamera), EChoice::Tcp);
    EXPECT_EQ(TRtspTransport::LavfFlags(EChoice::Every), "udp+udp_multicast+tcp");
}

TEST_F(Transport, ModesReadFromTheirNames)
{
    const struct {
        const char* sText;
        EMode eMode;
        bool bKnown;
    } yCases[] = {
        {"auto", EMode::Auto, true},
        {" TCP ", EMode::Tcp, true},
        {"udp", EMode::Udp, true},
        {"Multicast", EMode::Multicast, true},
        {"http", EMode::Auto, false},
        {"", EMode::Auto, false},
    };
    for (const auto& cCase : yCases) {
        bool bKnown = !cCase.bKnown;
        EXPECT_EQ(TRtspTransport::ModeFromText(cCase.sText, &bKnown), cCase.eMode) << cCase.sText;
        EXPECT_EQ(bKnown, cCase.bKnown) << cCase.sText;
    }
}
