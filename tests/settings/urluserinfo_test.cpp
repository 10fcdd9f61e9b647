#include "settings/passwordprotector.h"
#include "settings/urluserinfo.h"

#include "tests/settings/caseindex.h"
#include <gtest/gtest.h>

using zelto::PasswordProtector;
using zelto::UrlUserInfo;

namespace {

struct ParseCase {
    const char* url;
    bool bScheme, bUserInfo, bPassword;
    const char* user;
    const char* password;
    const char* masked;
};

void PrintTo(const ParseCase& c, std::ostream* pOut)
{
    printLabel(c.url, pOut);
}

// The user information ends at the authority's last "@"; the authority ends at the first "/", "?" or "#".
const ParseCase kParseCases[] = {
    {"rtsp://admin:secret@10.0.0.5:554/stream", true, true, true, "admin", "secret",
        "rtsp://admin:***@10.0.0.5:554/stream"},
    {"rtsp://admin@10.0.0.5/s", true, true, false, "admin", "", "rtsp://admin@10.0.0.5/s"},
    {"rtsp://admin:@host/s", true, true, true, "admin", "", "rtsp://admin:@host/s"},
    {"rtsp://10.0.0.5/live?user=a@b", true, false, false, "", "", "rtsp://10.0.0.5/live?user=a@b"},
    {"rtsp://u:p@ss:w@rd@host:554", true, true, true, "u", "p@ss:w@rd", "rtsp://u:***@host:554"},
    {"http://u:p@h#frag@x", true, true, true, "u", "p", "http://u:***@h#frag@x"},
    {"/home/me/video.mp4", false, false, false, "", "", "/home/me/video.mp4"},
    {"rtsp://u:p@h/a://b", true, true, true, "u", "p", "rtsp://u:***@h/a://b"},
    {"rtsp://Потребител:Парола@камера", true, true, true, "Потребител", "Парола", "rtsp://Потребител:***@камера"},
};

class UrlUserInfoParse : public testing::TestWithParam<ParseCase> { };

TEST_P(UrlUserInfoParse, FindsUserInformationAndMasksPassword)
{
    const ParseCase& c = GetParam();
    const UrlUserInfo info(QString::fromUtf8(c.url));
    EXPECT_EQ(info.hasScheme(), c.bScheme);
    EXPECT_EQ(info.hasUserInfo(), c.bUserInfo);
    EXPECT_EQ(info.hasPassword(), c.bPassword);
    EXPECT_EQ(info.user(), QString::fromUtf8(c.user));
    EXPECT_EQ(info.password(), QString::fromUtf8(c.password));
    EXPECT_EQ(info.masked(), QString::fromUtf8(c.masked));
}

INSTANTIATE_TEST_SUITE_P(Addresses, UrlUserInfoParse, testing::ValuesIn(kParseCases), caseIndex);

struct RewriteCase {
    const char* url;
    const char* user;
    const char* password;
    const char* withUserInfo;
    const char* withPassword; // the password replaced by "NEW"
};

void PrintTo(const RewriteCase& c, std::ostream* pOut)
{
    printLabel(c.url, pOut);
}

const RewriteCase kRewriteCases[] = {
    {"rtsp://old:bad@h/s", "admin", "good", "rtsp://admin:good@h/s", "rtsp://old:NEW@h/s"},
    {"rtsp://h/s", "admin", "good", "rtsp://admin:good@h/s", "rtsp://h/s"},
    {"rtsp://old@h/s", "admin", "", "rtsp://admin@h/s", "rtsp://old:NEW@h/s"},
    {"rtsp://old:bad@h/s", "", "x", "rtsp://h/s", "rtsp://old:NEW@h/s"},
    {"rtsp://h/p@q", "u", "p", "rtsp://u:p@h/p@q", "rtsp://h/p@q"},
    {"no-scheme", "u", "p", "no-scheme", "no-scheme"},
};

class UrlUserInfoRewrite : public testing::TestWithParam<RewriteCase> { };

TEST_P(UrlUserInfoRewrite, ReplacesOnlyTheUserInformation)
{
    const RewriteCase& c = GetParam();
    const UrlUserInfo info(QString::fromUtf8(c.url));
    EXPECT_EQ(
        info.withUserInfo(QString::fromUtf8(c.user), QString::fromUtf8(c.password)), QString::fromUtf8(c.withUserInfo));
    EXPECT_EQ(info.withPassword(QStringLiteral("NEW")), QString::fromUtf8(c.withPassword));
}

INSTANTIATE_TEST_SUITE_P(Addresses, UrlUserInfoRewrite, testing::ValuesIn(kRewriteCases), caseIndex);

TEST(UrlUserInfoProtection, PasswordIsHiddenInStoredFormAndComesBackForPlaying)
{
    const QString sUrl = QStringLiteral("rtsp://admin:S3cr:et@192.168.1.10:554/cam?ch=1");
    const QString sStored = UrlUserInfo(sUrl).withProtectedPassword();

    EXPECT_FALSE(sStored.contains(QStringLiteral("S3cr:et")));
    const UrlUserInfo stored(sStored);
    EXPECT_EQ(stored.user(), QStringLiteral("admin"));
    EXPECT_TRUE(PasswordProtector::isProtected(stored.password()));
    EXPECT_TRUE(sStored.endsWith(QStringLiteral("@192.168.1.10:554/cam?ch=1")));
    EXPECT_EQ(stored.withRevealedPassword(), sUrl);
    EXPECT_EQ(stored.masked(), QStringLiteral("rtsp://admin:***@192.168.1.10:554/cam?ch=1"));
    EXPECT_EQ(UrlUserInfo(sStored).withProtectedPassword(), sStored) << "protecting twice changes nothing";

    for (const char* plain : {"rtsp://10.0.0.1/s", "rtsp://u@h/s", "rtsp://u:@h/s", "/media/a.mkv"}) {
        const QString sPlain = QString::fromUtf8(plain);
        EXPECT_EQ(UrlUserInfo(sPlain).withProtectedPassword(), sPlain);
        EXPECT_EQ(UrlUserInfo(sPlain).withRevealedPassword(), sPlain);
    }
}

} // namespace

namespace {

// Log lines from libmpv and FFmpeg carry addresses inside other words, quotes and brackets.
TEST(UrlUserInfoText, MasksEveryAddressInALine)
{
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"Opening rtsp://u:s3cret@10.0.0.5:554/live failed", "Opening rtsp://u:***@10.0.0.5:554/live failed"},
        {"'rtsp://u:p%40ss@h' and \"http://a:b@c/x\"", "'rtsp://u:***@h' and \"http://a:***@c/x\""},
        {"(rtsp://u:p@ss@h)", "(rtsp://u:***@h)"},
        {"ends with rtsp://u:pw@h", "ends with rtsp://u:***@h"},
        {"rtsp://user@h/x and rtsp://h/y?mail=a@b:c", "rtsp://user@h/x and rtsp://h/y?mail=a@b:c"},
        {"no address: a:b@c", "no address: a:b@c"},
        {"://:x@", "://:***@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlUserInfo::maskedInText(QString::fromUtf8(c.text)).toStdString(), c.masked) << c.text;
}

} // namespace

namespace {

// An address edited from its masked form gets its password back only where the mask was left standing.
TEST(UrlUserInfoMask, AnAddressEditedFromItsMaskedFormKeepsAPasswordLeftMasked)
{
    const struct {
        const char* edited;
        const char* original;
        const char* expected;
    } cases[] = {
        {"rtsp://u:***@h/1s", "rtsp://u:p@ss@h/1s", "rtsp://u:p@ss@h/1s"},
        {"rtsp://u:***@other:554/2s", "rtsp://u:p%40ss@h/1s", "rtsp://u:p%40ss@other:554/2s"},
        {"rtsp://root:***@h/1s", "rtsp://u:pw@h/1s", "rtsp://root:pw@h/1s"},
        {"rtsp://u:new@h/1s", "rtsp://u:pw@h/1s", "rtsp://u:new@h/1s"},
        {"rtsp://u:***@h/1s", "rtsp://u@h/1s", "rtsp://u:***@h/1s"},
        {"rtsp://u:***@h/1s", "", "rtsp://u:***@h/1s"},
        {"rtsp://h/1s", "rtsp://u:pw@h/1s", "rtsp://h/1s"},
        {"", "rtsp://u:pw@h/1s", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            UrlUserInfo(QString::fromUtf8(c.edited)).unmasked(QString::fromUtf8(c.original)).toStdString(), c.expected)
            << c.edited << " from " << c.original;
        // What the editor shows comes back whole when nothing is changed.
        const QString original = QString::fromUtf8(c.original);
        EXPECT_EQ(UrlUserInfo(UrlUserInfo(original).masked()).unmasked(original), original) << c.original;
    }
}

} // namespace
