#include "catalogue/streamaddress.h"

#include <gtest/gtest.h>

#include <QUrl>

#include "settings/urluserinfo.h"

using zelto::AddCredentialsToURL;
using zelto::CameraRecord;
using zelto::MaskPasswordInURL;
using zelto::PlayRow;

namespace {

struct PlayRowCase {
    const char* what;
    const char* protocol;
    const char* url;
    const char* user;
    const char* password;
    const char* expected;
};

const PlayRowCase kPlayRowCases[] = {
    {"local file ignores the user", "local file", "/home/u/Видео/clip.mp4", "admin", "x", "/home/u/Видео/clip.mp4"},
    {"only exactly \"local file\" means a file", "Local File", "/tmp/a.mp4", "", "", "Local File:///tmp/a.mp4"},
    {"no scheme, blank user", "rtsp", "10.0.0.5:554/h264", "   ", "pw", "rtsp://10.0.0.5:554/h264"},
    {"no scheme, user and empty password", "rtsp", "10.0.0.5/live", "admin", "", "rtsp://admin:@10.0.0.5/live"},
    {"no scheme, user and password", "http", "cam.local/mjpg", "admin", "p@ss:w",
        "http://admin:p%40ss%3Aw@cam.local/mjpg"},
    {"user with blanks kept as typed", "rtsp", "h/x", " ad min ", " pw ", "rtsp://%20ad%20min%20:%20pw%20@h/x"},
    {"scheme in URL, no user", "http", "rtsp://h:554/s", "", "pw", "rtsp://h:554/s"},
    {"scheme in URL wins over protocol", "http", "rtsp://h:554/s", "u", "p", "rtsp://u:p@h:554/s"},
    {"user info already in URL stays behind", "rtsp", "rtsp://old:bad@h/s", "u", "p", "rtsp://u:p@old:bad@h/s"},
    {"only the first :// counts", "rtsp", "rtsp://h/redirect?to=http://x", "u", "p",
        "rtsp://u:p@h/redirect?to=http://x"},
    {"user and password are percent-encoded UTF-8, the URL is not", "rtsp", "h/a b", "ю з", "п%20",
        "rtsp://%D1%8E%20%D0%B7:%D0%BF%2520@h/a b"},
    {"reserved characters never end the password", "rtsp", "h/s", "u", "@:/?#%", "rtsp://u:%40%3A%2F%3F%23%25@h/s"},
    {"empty row", "", "", "", "", "://"},
};

TEST(PlayRowTest, ComposesTheAddressOfEveryKindOfRow)
{
    for (const auto& c : kPlayRowCases) {
        CameraRecord row;
        row.PROTOCOL = QString::fromUtf8(c.protocol);
        row.URL = QString::fromUtf8(c.url);
        row.username = QString::fromUtf8(c.user);
        row.password = QString::fromUtf8(c.password);
        EXPECT_EQ(PlayRow(row).toStdString(), c.expected) << c.what;
    }
}

struct CredentialsCase {
    const char* what;
    const char* url;
    const char* user;
    const char* password;
    const char* expected;
};

const CredentialsCase kCredentialsCases[] = {
    {"no scheme", "10.0.0.5/live", "u", "p", "10.0.0.5/live"},
    {"empty user", "rtsp://h/s", "", "p", "rtsp://h/s"},
    {"empty password", "rtsp://h/s", "u", "", "rtsp://h/s"},
    {"inserted after the first ://", "rtsp://h:554/s?a=b", "u", "p", "rtsp://u:p@h:554/s?a=b"},
    {"blanks count as values", "rtsp://h/s", " ", " ", "rtsp://%20:%20@h/s"},
    {"user and password percent-encoded", "rtsp://h/s", "ад@м", "p/w#1", "rtsp://%D0%B0%D0%B4%40%D0%BC:p%2Fw%231@h/s"},
    {"replacing encodes too", "rtsp://u:old@h/s", "u", "%41", "rtsp://u:%2541@h/s"},
    {"an @ in the path leaves it unchanged", "rtsp://h/s?mail=a@b", "u", "p", "rtsp://h/s?mail=a@b"},
    {"an @ after a later :// too", "http://h/x?u=rtsp://a@b", "u", "p", "http://h/x?u=rtsp://a@b"},
    // A wrong stored password must be correctable by the login prompt.
    {"stored user info is replaced", "rtsp://admin:wrong@h:554/s", "admin", "right", "rtsp://admin:right@h:554/s"},
    {"stored user without password is replaced", "rtsp://admin@h/s", "root", "pw", "rtsp://root:pw@h/s"},
    {"stored user info with an empty password is replaced", "rtsp://admin:@h/s", "admin", "pw", "rtsp://admin:pw@h/s"},
    {"stored user info stays when a value is empty", "rtsp://admin:wrong@h/s", "admin", "", "rtsp://admin:wrong@h/s"},
};

TEST(AddCredentialsToURLTest, InsertsOrReplacesUserInformation)
{
    for (const auto& c : kCredentialsCases) {
        EXPECT_EQ(
            AddCredentialsToURL(QString::fromUtf8(c.url), QString::fromUtf8(c.user), QString::fromUtf8(c.password))
                .toStdString(),
            c.expected)
            << c.what;
    }
}

// Whatever a password holds, the address keeps it whole behind the user name, where masking finds all of it.
TEST(MaskPasswordInURLTest, HidesAPasswordWithReservedCharactersWhole)
{
    for (const char* password : {"p@ss", "a:b", "a/b", "a?b", "a#b", "a%41", "парола", "@:/?#%ж"}) {
        const QString plain = QString::fromUtf8(password);
        const CameraRecord row{QStringLiteral("cam"), QStringLiteral("rtsp"), QStringLiteral("10.0.0.5/live"),
            QStringLiteral("admin"), plain, 1280, 720, QString(), QString()};
        for (const QString& address :
            {PlayRow(row), AddCredentialsToURL(QStringLiteral("rtsp://10.0.0.5/live"), row.username, plain)}) {
            EXPECT_EQ(MaskPasswordInURL(address).toStdString(), "rtsp://admin:***@10.0.0.5/live") << password;
            EXPECT_EQ(QUrl(address).password(QUrl::FullyDecoded).toStdString(), password);
        }
    }
}

TEST(MaskPasswordInURLTest, HidesOnlyThePassword)
{
    const CameraRecord row{QStringLiteral("cam"), QStringLiteral("rtsp"), QStringLiteral("10.0.0.5/live"),
        QStringLiteral("admin"), QStringLiteral("s3cret"), 1280, 720, QString(), QString()};
    const QString masked = MaskPasswordInURL(PlayRow(row));
    EXPECT_FALSE(masked.contains(QStringLiteral("s3cret"))) << masked.toStdString();
    EXPECT_TRUE(masked.startsWith(QStringLiteral("rtsp://admin:"))) << masked.toStdString();
    EXPECT_TRUE(masked.endsWith(QStringLiteral("@10.0.0.5/live"))) << masked.toStdString();
    EXPECT_EQ(MaskPasswordInURL(QStringLiteral("rtsp://10.0.0.5/live")), QStringLiteral("rtsp://10.0.0.5/live"));
    EXPECT_EQ(MaskPasswordInURL(QStringLiteral("/tmp/a.mp4")), QStringLiteral("/tmp/a.mp4"));
}

} // namespace

namespace {

struct SubStreamCase {
    const char* what;
    const char* protocol;
    const char* sub;
    const char* user;
    const char* password;
    const char* played;
    const char* kept; // what DropRowLoginFromSubStream leaves in the row
};

const SubStreamCase kSubStreamCases[] = {
    {"no login anywhere", "rtsp", "rtsp://h/sub", "", "", "rtsp://h/sub", "rtsp://h/sub"},
    {"the row's login", "rtsp", "rtsp://h/sub", "admin", "p@ss", "rtsp://admin:p%40ss@h/sub", "rtsp://h/sub"},
    {"no scheme: the protocol's", "rtsp", "h/sub", "admin", "pw", "rtsp://admin:pw@h/sub", "h/sub"},
    {"the row's login inside as well, encoded", "rtsp", "rtsp://ad%3Amin:p%40ss@h/sub", "ad:min", "p@ss",
        "rtsp://ad%3Amin:p%40ss@h/sub", "rtsp://h/sub"},
    {"the row's user with an empty password", "rtsp", "rtsp://admin:@h/sub", "admin", "", "rtsp://admin:@h/sub",
        "rtsp://h/sub"},
    {"a login of its own, the row has none", "rtsp", "rtsp://op:pw@h/sub", "", "", "rtsp://op:pw@h/sub",
        "rtsp://op:pw@h/sub"},
    {"another account than the row's", "rtsp", "rtsp://op:pw@h/sub", "admin", "x", "rtsp://op:pw@h/sub",
        "rtsp://op:pw@h/sub"},
    {"the row's user with another password", "rtsp", "rtsp://admin:old@h/sub", "admin", "new", "rtsp://admin:old@h/sub",
        "rtsp://admin:old@h/sub"},
    {"an @ further on is no login", "rtsp", "rtsp://h/sub?mail=a@b", "admin", "pw", "rtsp://admin:pw@h/sub?mail=a@b",
        "rtsp://h/sub?mail=a@b"},
};

TEST(SubStreamAddressTest, TakesTheRowsLoginAsTheMainAddressDoes)
{
    for (const auto& c : kSubStreamCases) {
        CameraRecord row;
        row.PROTOCOL = QString::fromUtf8(c.protocol);
        row.URL = QStringLiteral("rtsp://h/main");
        row.SUBSTREAM = QString::fromUtf8(c.sub);
        row.username = QString::fromUtf8(c.user);
        row.password = QString::fromUtf8(c.password);
        EXPECT_EQ(zelto::PlaySubStream(row).toStdString(), c.played) << c.what;
        EXPECT_EQ(zelto::DropRowLoginFromSubStream(row), std::string(c.sub) != c.kept) << c.what;
        EXPECT_EQ(row.SUBSTREAM.toStdString(), c.kept) << c.what;
        EXPECT_EQ(zelto::PlaySubStream(row).toStdString(), c.played) << c.what << " (after dropping)";
        EXPECT_EQ(row.URL, QStringLiteral("rtsp://h/main")) << c.what;
    }
}

} // namespace

namespace {

// Whatever a user name or password holds, the address carries both whole: read back out of it, by this
// program or by a URL parser, they are what was typed.
TEST(LoginInAddressTest, ReservedCharactersSurviveTheWayIntoTheAddressAndBack)
{
    const char* const values[] = {"ad:min", "a@b", "a/b", "a#b", "a?b", "a%41", "a%", ":@/#?%", "зрител:1"};
    for (const char* user : values) {
        for (const char* password : {"p:w", "@/#?%", "plain"}) {
            SCOPED_TRACE(std::string(user) + " / " + password);
            CameraRecord row;
            row.PROTOCOL = QStringLiteral("rtsp");
            row.URL = QStringLiteral("10.0.0.5:554/live?x=1");
            row.SUBSTREAM = QStringLiteral("rtsp://10.0.0.5:554/sub");
            row.username = QString::fromUtf8(user);
            row.password = QString::fromUtf8(password);
            for (const QString& address : {PlayRow(row), zelto::PlaySubStream(row),
                     AddCredentialsToURL(QStringLiteral("rtsp://10.0.0.5:554/live?x=1"), row.username, row.password),
                     AddCredentialsToURL(
                         QStringLiteral("rtsp://old:pw@10.0.0.5:554/live?x=1"), row.username, row.password)}) {
                const zelto::UrlUserInfo info(address);
                EXPECT_EQ(zelto::UrlUserInfo::decoded(info.user()), row.username) << address.toStdString();
                EXPECT_EQ(zelto::UrlUserInfo::decoded(info.password()), row.password) << address.toStdString();
                const QUrl parsed(address, QUrl::StrictMode);
                EXPECT_EQ(parsed.userName(QUrl::FullyDecoded), row.username) << address.toStdString();
                EXPECT_EQ(parsed.password(QUrl::FullyDecoded), row.password) << address.toStdString();
                EXPECT_EQ(parsed.host(), QStringLiteral("10.0.0.5")) << address.toStdString();
                EXPECT_EQ(parsed.port(), 554) << address.toStdString();
            }
            // Such a login inside a sub stream address is still known for the row's own.
            CameraRecord typed = row;
            typed.SUBSTREAM = PlayRow(typed).replace(QStringLiteral("live?x=1"), QStringLiteral("sub"));
            EXPECT_TRUE(zelto::DropRowLoginFromSubStream(typed)) << typed.SUBSTREAM.toStdString();
            EXPECT_EQ(typed.SUBSTREAM, row.SUBSTREAM);
        }
    }
}

} // namespace
