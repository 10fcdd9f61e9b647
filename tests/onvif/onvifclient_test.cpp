// The ONVIF client against the fake cameras, inside a private network namespace (in_netns.sh).
#include "onvif/onvifclient.h"
#include "onvif/onvifdiscovery.h"
#include "onvif/onvifxml.h"
#include "tests/onvif/fakecameras.h"

#include <QCoreApplication>
#include <QSet>
#include <QSize>

#include <gtest/gtest.h>

#include <optional>

using namespace zelto;

namespace {

// Qt's event loop and signals need one application object per process, so it is made only when
// none exists. QCoreApplication keeps referring to argc and argv, which is why they are static.
class OnvifTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_onvif";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
};

// Runs one client call to its end.
template <class T, class Call> Result<T> Await(Call fnCall)
{
    // The callback may run at once or later from the event loop. The optional tells "not answered
    // yet" from an answer that holds an error, and WaitFor's default limit of 15 seconds turns a
    // lost callback into a failure.
    std::optional<Result<T>> result;
    fnCall([&](Result<T> r) { result.emplace(std::move(r)); });
    if (!WaitFor([&] { return result.has_value(); }))
        return Failure{QStringLiteral("the call never ended")};
    return *result;
}

// Gives the text to compare with "", so that a failed expectation prints the reason and not just
// false.
QString ErrorOf(const Result<void>& r)
{
    return r.error();
}

TEST_F(OnvifTest, DiscoveryListsEveryCameraOnceWithItsNameAndAddress)
{
    FakeCameras cameras({QStringLiteral("--cameras=3")});
    ASSERT_TRUE(cameras.ok());
    TOnvifDiscovery discovery;
    QList<TOnvifProbeMatch> found;
    // Zero is a valid number of found cameras, so -1 stands for "not finished yet".
    int finished = -1;
    // Both signals are connected before start(), so that no answer can come unheard.
    QObject::connect(&discovery, &TOnvifDiscovery::deviceFound, [&](const TOnvifProbeMatch& m) { found.append(m); });
    QObject::connect(&discovery, &TOnvifDiscovery::finished, [&](int n) { finished = n; });
    ASSERT_TRUE(discovery.start()) << discovery.lastError().toStdString();
    // The probe is repeated, the cameras answer every one: still each is listed once.
    ASSERT_TRUE(WaitFor([&] { return finished >= 0; }));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(finished, 3);
    QSet<QString> names;
    for (const TOnvifProbeMatch& m : found) {
        names.insert(m.name);
        // The number in the name ties a match to its camera whatever the order of the answers:
        // "Camera 2" gives 2, hence address(2) and hardware "FC-200".
        const int n = m.name.section(QLatin1Char(' '), 1).toInt();
        EXPECT_EQ(m.deviceAddress(), cameras.address(n));
        EXPECT_EQ(m.hardware, QStringLiteral("FC-%1").arg(n * 100));
    }
    // Three matches could still be one camera listed three times; the set of names rules that out.
    EXPECT_EQ(names, (QSet<QString>{"Camera 1", "Camera 2", "Camera 3"}));
}

TEST_F(OnvifTest, DiscoveryWithNoCameraEndsWithNothingFound)
{
    TOnvifDiscovery discovery;
    int finished = -1;
    QObject::connect(&discovery, &TOnvifDiscovery::finished, [&](int n) { finished = n; });
    ASSERT_TRUE(discovery.start());
    // A search that hears nothing must still report its end, with a count of 0, or whoever waits
    // for it would wait forever.
    ASSERT_TRUE(WaitFor([&] { return finished >= 0; }));
    EXPECT_EQ(finished, 0);
}

TEST_F(OnvifTest, LoginSignsAgainstTheCamerasClockAndAnswersDigestOrIsRefused)
{
    // Camera 2's clock is an hour ahead, camera 3 knows only HTTP Digest, camera 4 takes no SOAP.
    FakeCameras cameras({QStringLiteral("--cameras=4"), QStringLiteral("--skew=2:3600"),
        QStringLiteral("--digest-only=3"), QStringLiteral("--no-soap=4")});
    ASSERT_TRUE(cameras.ok());
    // Each row fills either model or failure. An empty failure selects the branch that expects the
    // login to succeed.
    const struct {
        int camera;
        QString password;
        QString model;   // when the login succeeds
        QString failure; // the start of the reason when it does not
    } cases[] = {
        {1, FakeCameras::kPassword, "FC-100", {}},
        {2, FakeCameras::kPassword, "FC-200", {}},
        {3, FakeCameras::kPassword, "FC-300", {}},
        {1, "wrong-secret", {}, onvif::MsgAccessDenied()},
        {2, "wrong-secret", {}, onvif::MsgAccessDenied()},
        {3, "wrong-secret", {}, onvif::MsgAccessDenied()},
        {4, FakeCameras::kPassword, {}, onvif::MsgNotReached(QString()).trimmed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("camera %1 password %2").arg(c.camera).arg(c.password).toStdString());
        // A new client for each row, so that a clock offset or a login state learned in one row
        // cannot help the next.
        TOnvifClient client(cameras.address(c.camera));
        client.setCredentials(FakeCameras::kUser, c.password);
        const Result<TOnvifDeviceInfo> info = Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); });
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(info.ok()) << info.error().toStdString();
            EXPECT_EQ(info.value().model, c.model);
        } else {
            ASSERT_FALSE(info.ok());
            // Only the start is compared, because the message for an unreachable camera is built
            // around a detail which the table leaves empty.
            EXPECT_TRUE(info.error().startsWith(c.failure)) << info.error().toStdString();
            // The reason may be shown or logged, so the password must not appear in it.
            EXPECT_FALSE(info.error().contains(c.password));
        }
        // This also runs for the row with the wrong password: the client has to learn the clock
        // offset even when the login is then refused. An hour ahead is 3600000 ms, or 3600 after
        // the division, with 5 seconds allowed for slow calls and rounding.
        if (c.camera == 2) {
            EXPECT_NEAR(client.clockOffsetMs() / 1000.0, 3600, 5);
        }
    }
}

TEST_F(OnvifTest, RefusedLoginSucceedsOnRetryWithOtherCredentials)
{
    FakeCameras cameras({QStringLiteral("--cameras=2"), QStringLiteral("--digest-only=2")});
    ASSERT_TRUE(cameras.ok());
    // Camera 1 takes the default way of logging in and camera 2 only HTTP Digest, so the retry is
    // tried on both.
    for (int n : {1, 2}) {
        TOnvifClient client(cameras.address(n));
        client.setCredentials(FakeCameras::kUser, QStringLiteral("nope"));
        EXPECT_FALSE(Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); }).ok());
        // The same client is used again on purpose: nothing it kept from the refused login may
        // spoil the second one.
        client.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
        const Result<TOnvifDeviceInfo> info = Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); });
        EXPECT_TRUE(info.ok()) << n << ": " << info.error().toStdString();
    }
}

TEST_F(OnvifTest, StreamsComeLargestFirstWithTheirAddressesAndPtzService)
{
    // A port other than the RTSP default of 554 shows that the port in the stream addresses comes
    // from the camera's answer. The test opens no stream itself.
    FakeCameras cameras({QStringLiteral("--cameras=2"), QStringLiteral("--no-ptz=2")}, 8554);
    ASSERT_TRUE(cameras.ok());
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        TOnvifClient client(cameras.address(n));
        client.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
        ASSERT_TRUE(Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); }).ok());
        // Checked before readStreams, so the service addresses must be known as soon as the login
        // ends. Only camera 2 was started without PTZ.
        EXPECT_EQ(client.services().ptz.isEmpty(), n == 2);
        const Result<QList<TOnvifProfile>> profiles =
            Await<QList<TOnvifProfile>>([&](auto done) { client.readStreams(done); });
        ASSERT_TRUE(profiles.ok()) << profiles.error().toStdString();
        ASSERT_EQ(profiles.value().size(), 2);
        const TOnvifProfile& main = profiles.value()[0];
        const TOnvifProfile& sub = profiles.value()[1];
        EXPECT_EQ(main.streamUri, "rtsp://127.0.0.1:8554/hd");
        EXPECT_EQ(QSize(main.width, main.height), QSize(1280, 720));
        // A profile can be steered only where the camera has a PTZ service, so this must agree
        // with the service list above.
        EXPECT_EQ(main.hasPtz, n == 1);
        EXPECT_EQ(sub.streamUri, "rtsp://127.0.0.1:8554/vga");
        EXPECT_EQ(QSize(sub.width, sub.height), QSize(640, 480));
    }
}

TEST_F(OnvifTest, PtzMovesStopsAndGoesToPresets)
{
    FakeCameras cameras({QStringLiteral("--cameras=1")});
    ASSERT_TRUE(cameras.ok());
    TOnvifClient client(cameras.address(1));
    client.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
    ASSERT_TRUE(Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); }).ok());
    const QString profile = QStringLiteral("main");

    // The three speeds are pan, tilt and zoom. 0.5, -0.25 and 0 show up in the camera's log with
    // three decimals, as "0.500 -0.250 0.000".
    EXPECT_EQ(ErrorOf(Await<void>([&](auto done) { client.continuousMove(profile, 0.5, -0.25, 0, done); })), "");
    EXPECT_EQ(ErrorOf(Await<void>([&](auto done) { client.stop(profile, done); })), "");
    const Result<QList<TOnvifPreset>> presets =
        Await<QList<TOnvifPreset>>([&](auto done) { client.getPresets(profile, done); });
    ASSERT_TRUE(presets.ok()) << presets.error().toStdString();
    ASSERT_EQ(presets.value().size(), 2);
    // A name outside ASCII shows that the text survives the way from the camera's XML to a
    // QString.
    EXPECT_EQ(presets.value()[1].name, QStringLiteral("Паркинг"));
    // The token from the list is sent back, not the position: index 1 holds the preset that the
    // log calls 2.
    EXPECT_EQ(ErrorOf(Await<void>([&](auto done) { client.gotoPreset(profile, presets.value()[1].token, done); })), "");
    // A preset the camera does not have is refused with the camera's reason, and nothing moves.
    EXPECT_EQ(ErrorOf(Await<void>([&](auto done) { client.gotoPreset(profile, "99", done); })), "No such preset");

    // Five calls leave three lines: reading the presets moves nothing, and the refused preset is
    // not logged.
    EXPECT_EQ(
        cameras.ptzLog(), (QStringList{"cam1 ContinuousMove 0.500 -0.250 0.000", "cam1 Stop", "cam1 GotoPreset 2"}));
}

TEST_F(OnvifTest, ACameraThatStopsAnsweringEndsTheCallWithAReason)
{
    // The camera falls silent only at GetStreamUri, so the login still works and the failure comes
    // in the middle of reading the streams.
    FakeCameras cameras({QStringLiteral("--cameras=1"), QStringLiteral("--silent-from=1:GetStreamUri")});
    ASSERT_TRUE(cameras.ok());
    TOnvifClient client(cameras.address(1));
    client.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
    // One second is far below the 15 seconds Await allows, so it is the client's own limit that
    // ends the call. Were it not, the error would be Await's "the call never ended" and the last
    // comparison would fail.
    client.setTimeout(1000);
    ASSERT_TRUE(Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); }).ok());
    const Result<QList<TOnvifProfile>> profiles =
        Await<QList<TOnvifProfile>>([&](auto done) { client.readStreams(done); });
    ASSERT_FALSE(profiles.ok());
    EXPECT_EQ(profiles.error(), onvif::MsgNoAnswer());
}

TEST(OnvifMessages, BrokenOrForeignAnswersAreToldApart)
{
    // The rows are a cut-off envelope, text that is no XML, a fault that refuses the login and a
    // sound answer without a fault. The namespaces are made up, so the fault has to be recognised
    // without the real ONVIF and SOAP ones.
    const struct {
        QByteArray xml;
        QString parseError;
        bool authFault;
        QString fault;
    } cases[] = {
        {"<s:Envelope xmlns:s='x'><s:Body><a/>", onvif::MsgBadAnswer(), false, {}},
        {"not xml at all", onvif::MsgBadAnswer(), false, {}},
        {"<s:Envelope xmlns:s='x' xmlns:ter='t'><s:Body><s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode>"
         "<s:Value>ter:NotAuthorized</s:Value></s:Subcode></s:Code><s:Reason><s:Text>no</s:Text></s:Reason>"
         "</s:Fault></s:Body></s:Envelope>",
            {}, true, "no"},
        {"<s:Envelope xmlns:s='x'><s:Body><r/></s:Body></s:Envelope>", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        const Result<TXmlNode> parsed = onvif::parse(c.xml);
        EXPECT_EQ(parsed.error(), c.parseError);
        // Without a parsed tree there is nothing to ask about faults, so the last two columns
        // count only for the rows that parse.
        if (parsed.ok()) {
            EXPECT_EQ(onvif::isAuthFault(parsed.value()), c.authFault);
            EXPECT_EQ(onvif::faultReason(parsed.value()), c.fault);
        }
    }
}

TEST(OnvifMessages, ProbeMatchesOfAnotherProbeAreIgnored)
{
    // RelatesTo names the probe an answer belongs to. The same bytes are parsed twice below, so
    // only the probe id decides whether the match is listed or dropped.
    const QByteArray answer = "<s:Envelope xmlns:s='s' xmlns:a='a' xmlns:d='d'><s:Header><a:RelatesTo>uuid:other"
                              "</a:RelatesTo></s:Header><s:Body><d:ProbeMatches><d:ProbeMatch><d:XAddrs>"
                              "http://127.0.0.1:1/onvif/device_service</d:XAddrs></d:ProbeMatch></d:ProbeMatches>"
                              "</s:Body></s:Envelope>";
    EXPECT_TRUE(TOnvifDiscovery::parseProbeMatches(answer, "uuid:mine").isEmpty());
    EXPECT_EQ(TOnvifDiscovery::parseProbeMatches(answer, "uuid:other").size(), 1);
}

TEST(OnvifMessages, PasswordDigestFollowsTheTokenProfile)
{
    // Base64(SHA-1(nonce + created + password)), worked out with sha1sum and base64.
    EXPECT_EQ(onvif::passwordDigest("0123456789abcdef", "2026-01-01T00:00:00Z", "pass"),
        QByteArray("Agqv4wNP6uzCqaPjhJIHQkUxGHs="));
}

} // namespace
