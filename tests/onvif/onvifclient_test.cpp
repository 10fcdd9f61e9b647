// The ONVIF client against the fake cameras, inside a private network namespace (in_netns.sh).
#include "onvif/httpdigest.h"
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

// Logs the client in with the fake cameras' account, then reads its streams.
Result<QList<TOnvifProfile>> StreamsAfterLogin(TOnvifClient& client)
{
    client.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
    const Result<TOnvifDeviceInfo> info = Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); });
    if (!info.ok())
        return Failure{QStringLiteral("login: ") + info.error()};
    return Await<QList<TOnvifProfile>>([&](auto done) { client.readStreams(done); });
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

TEST_F(OnvifTest, AHugePictureSizeStillSortsFirstAndNonsenseSizesAreUnknown)
{
    FakeCameras cameras({QStringLiteral("--cameras=2"), QStringLiteral("--main-size=1:65536x65536"),
                            QStringLiteral("--main-size=2:-5x99999999")},
        8554);
    ASSERT_TRUE(cameras.ok());
    const struct {
        int camera;
        QStringList order; // the profiles' tokens as read
        QSize mainSize;
    } cases[] = {
        {1, {"main", "sub"}, {65536, 65536}},
        {2, {"sub", "main"}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        TOnvifClient client(cameras.address(c.camera));
        const Result<QList<TOnvifProfile>> profiles = StreamsAfterLogin(client);
        ASSERT_TRUE(profiles.ok()) << profiles.error().toStdString();
        QStringList order;
        for (const TOnvifProfile& profile : profiles.value()) {
            order << profile.token;
            if (profile.token == QLatin1String("main")) {
                EXPECT_EQ(QSize(profile.width, profile.height), c.mainSize);
            }
        }
        EXPECT_EQ(order, c.order);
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

TEST_F(OnvifTest, HostileAnswersEndInAClearFailure)
{
    FakeCameras cameras({QStringLiteral("--cameras=3"), QStringLiteral("--answer=1:GetDeviceInformation:deep"),
        QStringLiteral("--answer=2:GetDeviceInformation:huge"),
        QStringLiteral("--answer=3:GetDeviceInformation:many")});
    ASSERT_TRUE(cameras.ok());
    const QString expected[] = {onvif::MsgAnswerTooDeep(), onvif::MsgAnswerTooLarge(), onvif::MsgAnswerTooLarge()};
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        TOnvifClient client(cameras.address(n));
        client.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
        const Result<TOnvifDeviceInfo> info = Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); });
        EXPECT_EQ(info.error(), expected[n - 1]);
    }
}

TEST_F(OnvifTest, TheUsersPasswordGoesOnlyToTheDeviceAndNeverInTheClear)
{
    // Camera 1 asks for HTTP Basic; camera 2 names its media services on 127.0.0.3, which never
    // answered a probe.
    FakeCameras cameras(
        {QStringLiteral("--cameras=2"), QStringLiteral("--basic-only=1"), QStringLiteral("--media-host=2:127.0.0.3")},
        8554);
    ASSERT_TRUE(cameras.ok());
    TOnvifClient basic(cameras.address(1));
    basic.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
    EXPECT_EQ(Await<TOnvifDeviceInfo>([&](auto done) { basic.login(done); }).error(), onvif::MsgBasicRefused());

    TOnvifClient elsewhere(cameras.address(2));
    elsewhere.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
    ASSERT_TRUE(Await<TOnvifDeviceInfo>([&](auto done) { elsewhere.login(done); }).ok());
    // The device's own address serves the media as well.
    const Result<QList<TOnvifProfile>> profiles =
        Await<QList<TOnvifProfile>>([&](auto done) { elsewhere.readStreams(done); });
    ASSERT_TRUE(profiles.ok()) << profiles.error().toStdString();
    EXPECT_EQ(profiles.value().size(), 2);
    EXPECT_EQ(elsewhere.leftOut(),
        QStringList{QStringLiteral("http://127.0.0.3:%1/onvif/media_service").arg(cameras.address(2).port())});

    const QStringList requests = cameras.requestLog();
    ASSERT_FALSE(requests.isEmpty());
    for (const QString& line : requests) {
        EXPECT_FALSE(line.endsWith(QLatin1String(" basic"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("127.0.0.3"))) << line.toStdString();
    }
}

TEST_F(OnvifTest, StreamAddressesOffTheDeviceAreLeftOut)
{
    FakeCameras cameras({QStringLiteral("--cameras=3"), QStringLiteral("--stream-uri=1:rtsp://93.184.216.34/{profile}"),
                            QStringLiteral("--stream-uri=2:file:///etc/shadow"),
                            QStringLiteral("--stream-uri=3:rtsps://127.0.0.1:322/{profile}")},
        8554);
    ASSERT_TRUE(cameras.ok());
    const struct {
        int camera;
        QStringList leftOut;
        QString mainStream; // "" when nothing is kept
    } cases[] = {
        {1, {"rtsp://93.184.216.34/main", "rtsp://93.184.216.34/sub"}, {}},
        {2, {"file:///etc/shadow"}, {}},
        {3, {}, "rtsps://127.0.0.1:322/main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        TOnvifClient client(cameras.address(c.camera));
        const Result<QList<TOnvifProfile>> profiles = StreamsAfterLogin(client);
        EXPECT_EQ(client.leftOut(), c.leftOut);
        if (c.mainStream.isEmpty()) {
            EXPECT_EQ(profiles.error(), onvif::MsgNoStreamOnDevice(c.leftOut));
        } else {
            ASSERT_TRUE(profiles.ok()) << profiles.error().toStdString();
            EXPECT_EQ(profiles.value().first().streamUri, c.mainStream);
        }
    }
}

TEST_F(OnvifTest, EveryDeviceAddressIsTriedUntilOneAnswers)
{
    // Camera 1 lists an address where nothing listens before its own, camera 2 one off the network.
    FakeCameras cameras({QStringLiteral("--cameras=2"), QStringLiteral("--xaddrs=1:{closed} {self}"),
        QStringLiteral("--xaddrs=2:http://93.184.216.34/onvif/device_service {self}")});
    ASSERT_TRUE(cameras.ok());
    TOnvifDiscovery discovery;
    QList<TOnvifProbeMatch> found;
    bool bFinished = false;
    QObject::connect(&discovery, &TOnvifDiscovery::deviceFound, [&](const TOnvifProbeMatch& m) { found.append(m); });
    QObject::connect(&discovery, &TOnvifDiscovery::finished, [&] { bFinished = true; });
    ASSERT_TRUE(discovery.start());
    ASSERT_TRUE(WaitFor([&] { return bFinished; }));
    ASSERT_EQ(found.size(), 2);
    for (const TOnvifProbeMatch& match : found) {
        const int n = match.name.section(QLatin1Char(' '), 1).toInt();
        SCOPED_TRACE(n);
        EXPECT_EQ(match.xaddrs.size(), n == 1 ? 2 : 1);
        EXPECT_EQ(match.leftOut, n == 1 ? QStringList() : QStringList{"http://93.184.216.34/onvif/device_service"});
        TOnvifClient client(match.deviceAddress());
        client.setDeviceAddresses(match.xaddrs);
        client.setCredentials(FakeCameras::kUser, FakeCameras::kPassword);
        const Result<TOnvifDeviceInfo> info = Await<TOnvifDeviceInfo>([&](auto done) { client.login(done); });
        ASSERT_TRUE(info.ok()) << info.error().toStdString();
        EXPECT_EQ(client.deviceAddress(), cameras.address(n));
    }
}

TEST_F(OnvifTest, TheNewerMediaServiceListsTheH265Profile)
{
    FakeCameras cameras({QStringLiteral("--cameras=1"), QStringLiteral("--media2=1")}, 8554);
    ASSERT_TRUE(cameras.ok());
    TOnvifClient client(cameras.address(1));
    const Result<QList<TOnvifProfile>> profiles = StreamsAfterLogin(client);
    ASSERT_TRUE(profiles.ok()) << profiles.error().toStdString();
    EXPECT_FALSE(client.services().media2.isEmpty());
    EXPECT_FALSE(client.services().ptz.isEmpty());
    ASSERT_EQ(profiles.value().size(), 3);
    const TOnvifProfile& largest = profiles.value().first();
    EXPECT_EQ(largest.token, "h265");
    EXPECT_EQ(largest.encoding, "H265");
    EXPECT_EQ(QSize(largest.width, largest.height), QSize(2560, 1440));
    EXPECT_EQ(largest.streamUri, "rtsp://127.0.0.1:8554/h265");
    EXPECT_TRUE(profiles.value()[1].hasPtz);
    EXPECT_EQ(profiles.value()[2].streamUri, "rtsp://127.0.0.1:8554/vga");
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
    const QByteArray answer = "<s:Envelope xmlns:s='s' xmlns:a='a' xmlns:d='d'><s:Header><a:RelatesTo>uuid:other"
                              "</a:RelatesTo></s:Header><s:Body><d:ProbeMatches><d:ProbeMatch><d:XAddrs>"
                              "http://127.0.0.1:1/onvif/device_service</d:XAddrs></d:ProbeMatch></d:ProbeMatches>"
                              "</s:Body></s:Envelope>";
    const QHostAddress from(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(TOnvifDiscovery::parseProbeMatches(answer, "uuid:mine", from).isEmpty());
    EXPECT_EQ(TOnvifDiscovery::parseProbeMatches(answer, "uuid:other", from).size(), 1);
}

TEST(OnvifMessages, OnlyServiceAddressesOnTheAnsweringHostAreKept)
{
    const QHostAddress from(QStringLiteral("192.168.1.20"));
    const struct {
        QString xaddrs;
        QStringList kept;
        QStringList leftOut;
    } cases[] = {
        {"http://192.168.1.20/onvif/device_service https://192.168.1.20:8443/onvif/device_service",
            {"http://192.168.1.20/onvif/device_service", "https://192.168.1.20:8443/onvif/device_service"}, {}},
        {"http://93.184.216.34/onvif/device_service http://192.168.1.20:8080/onvif/device_service",
            {"http://192.168.1.20:8080/onvif/device_service"}, {"http://93.184.216.34/onvif/device_service"}},
        {"file:///etc/shadow ftp://192.168.1.20/x", {}, {"file:///etc/shadow", "ftp://192.168.1.20/x"}},
        {"http://user:secret@10.0.0.1/onvif", {}, {"http://10.0.0.1/onvif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xaddrs.toStdString());
        const QByteArray answer =
            "<s:Envelope xmlns:s='s' xmlns:d='d'><s:Body><d:ProbeMatches><d:ProbeMatch><d:XAddrs>" + c.xaddrs.toUtf8() +
            "</d:XAddrs></d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
        const QList<TOnvifProbeMatch> matches = TOnvifDiscovery::parseProbeMatches(answer, "uuid:x", from);
        ASSERT_EQ(matches.size(), 1);
        QStringList kept;
        for (const QUrl& url : matches[0].xaddrs)
            kept << url.toString();
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(matches[0].leftOut, c.leftOut);
    }
}

TEST(OnvifMessages, ADevicesNameLosesLineBreaksNullsAndDirectionOverrides)
{
    const QByteArray answer = "<s:Envelope xmlns:s='s' xmlns:d='d'><s:Body><d:ProbeMatches><d:ProbeMatch><d:Scopes>"
                              "onvif://www.onvif.org/name/Gate%0A2027-01-01%00cam%E2%80%AEgpj</d:Scopes><d:XAddrs>"
                              "http://127.0.0.1/onvif/device_service</d:XAddrs></d:ProbeMatch></d:ProbeMatches>"
                              "</s:Body></s:Envelope>";
    const QList<TOnvifProbeMatch> matches =
        TOnvifDiscovery::parseProbeMatches(answer, "uuid:x", QHostAddress(QStringLiteral("127.0.0.1")));
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].name, QStringLiteral("Gate2027-01-01camgpj"));
}

TEST(OnvifMessages, HostileDocumentsFailClearlyAndBoundedOnesAreRead)
{
    const auto nested = [](int nLevels, bool bClosed) {
        QByteArray xml = "<s:Envelope xmlns:s='x'><s:Body>";
        xml += QByteArray("<a>").repeated(nLevels) + "<deepest/>";
        if (bClosed)
            xml += QByteArray("</a>").repeated(nLevels) + "</s:Body></s:Envelope>";
        return xml;
    };
    const struct {
        const char* what;
        QByteArray xml;
        QString error;
    } cases[] = {
        {"300 000 levels, closed", nested(300000, true), onvif::MsgAnswerTooDeep()},
        {"300 000 levels, never closed", nested(300000, false), onvif::MsgAnswerTooDeep()},
        {"100 000 elements",
            "<s:Envelope xmlns:s='x'><s:Body>" + QByteArray("<a/>").repeated(100000) + "</s:Body></s:Envelope>",
            onvif::MsgAnswerTooLarge()},
        {"over the size bound", QByteArray(onvif::kMaxAnswerBytes + 1, ' ') + "<a/>", onvif::MsgAnswerTooLarge()},
        {"200 levels", nested(200, true), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<TXmlNode> parsed = onvif::parse(c.xml);
        EXPECT_EQ(parsed.error(), c.error);
        if (parsed.ok()) {
            EXPECT_TRUE(parsed.value().find(QStringLiteral("deepest")));
        }
    }
}

TEST(OnvifMessages, DigestIsAnsweredAndBasicNever)
{
    const struct {
        QByteArray header;
        bool digest;
        bool basic;
    } cases[] = {
        {"Basic realm=\"cam\"", false, true},
        {"Basic realm=\"cam\", Digest realm=\"cam\", nonce=\"abc\", qop=\"auth,auth-int\"", true, false},
        {"Digest realm=\"cam\", nonce=\"abc\", algorithm=SHA-256, qop=\"auth\"", true, false},
        {"Digest realm=\"cam\", nonce=\"abc\", qop=\"auth-int\"", false, false},
        {"Digest realm=\"cam\"", false, false},
        {"Digest realm=\"cam\", nonce=\"abc\", algorithm=MD5-sess", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        EXPECT_EQ(THttpDigest::fromChallenge(c.header).has_value(), c.digest);
        EXPECT_EQ(THttpDigest::asksForBasic(c.header), c.basic);
    }
    // Without qop: MD5(MD5(user:realm:password):nonce:MD5(method:uri)), worked out with md5sum.
    std::optional<THttpDigest> digest = THttpDigest::fromChallenge("Digest realm=\"cam\", nonce=\"n1\"");
    ASSERT_TRUE(digest);
    const QByteArray answer = digest->authorization("POST", "/onvif/device_service", "admin", "pass");
    EXPECT_TRUE(answer.contains("response=\"8240a6cf9ef3bf312108af12d7edfd71\"")) << answer.constData();
    EXPECT_FALSE(answer.contains("pass\""));
}

TEST(OnvifMessages, PasswordDigestFollowsTheTokenProfile)
{
    // Base64(SHA-1(nonce + created + password)), worked out with sha1sum and base64.
    EXPECT_EQ(onvif::passwordDigest("0123456789abcdef", "2026-01-01T00:00:00Z", "pass"),
        QByteArray("Agqv4wNP6uzCqaPjhJIHQkUxGHs="));
}

} // namespace
