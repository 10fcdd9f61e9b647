#include "settings/registrysettings.h"
#include "settings/settingchoices.h"
#include "settings/storeerror.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/settings/caseindex.h"
#include "tests/support/succeeded.h"
#include <gtest/gtest.h>

using zelto::MainSettings;
using zelto::RegistrySettings;
using zelto::WindowGeometry;

namespace {

class Settings : public testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("zelto.conf")); }
    void writeFile(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();
        // Qt keeps a parsed copy of the file while its size and time are unchanged: two cases of one
        // length written within the same tick would read the first one's values.
        static int s_nWrites = 0;
        file.setFileTime(QDateTime::currentDateTime().addSecs(++s_nWrites), QFileDevice::FileModificationTime);
    }

    QTemporaryDir m_dir;
};

TEST_F(Settings, EmptyStoreGivesDefaultsAndWritesNothing)
{
    const MainSettings s = RegistrySettings(path()).readAll(1.0);
    EXPECT_EQ(s.HardwareDecoding, QStringLiteral("no"));
    EXPECT_EQ(s.SkinName, QStringLiteral("DevExpressStyle"));
    EXPECT_EQ(s.Window.WindowState, 0);
    EXPECT_EQ(s.Window.Height, 643);
    EXPECT_EQ(s.Window.Width, 1157);
    EXPECT_FALSE(s.SingleTab);
    EXPECT_EQ(s.MAX_RECENT, 20);
    EXPECT_FALSE(QFile::exists(path())) << "a read never writes a default back";
}

TEST_F(Settings, EveryValueSurvivesAnotherRun)
{
    {
        const RegistrySettings first(path());
        ASSERT_TRUE(Succeeded(first.WriteRegHardwareDecoding(QStringLiteral("vaapi,vdpau"))));
        ASSERT_TRUE(Succeeded(first.WriteRegStyle(QStringLiteral("Office2010Blue"))));
        ASSERT_TRUE(Succeeded(first.WriteRegWindowState(2, 964, 1736, 1.5)));
        ASSERT_TRUE(Succeeded(first.WriteRegSingleTab(true)));
        ASSERT_TRUE(Succeeded(first.WriteRegMaxRecentFiles(5)));
    }
    const MainSettings s = RegistrySettings(path()).readAll(1.5);
    EXPECT_EQ(s.HardwareDecoding, QStringLiteral("vaapi,vdpau"));
    EXPECT_EQ(s.SkinName, QStringLiteral("Office2010Blue"));
    EXPECT_EQ(s.Window.WindowState, 2);
    EXPECT_EQ(s.Window.Height, 643);
    EXPECT_EQ(s.Window.Width, 1157);
    EXPECT_TRUE(s.SingleTab);
    EXPECT_EQ(s.MAX_RECENT, 5);
    EXPECT_EQ(s.Scale, 1.5);

    ASSERT_TRUE(Succeeded(RegistrySettings(path()).WriteRegSingleTab(false)));
    EXPECT_FALSE(RegistrySettings(path()).ReadRegSingleTab());
}

struct StoredCase {
    const char* file;
    bool bSingleTab;
    int nMaxRecent;
    int nWindowState;
    const char* hardwareDecoding;
};

void PrintTo(const StoredCase& c, std::ostream* pOut)
{
    printLabel(c.file, pOut);
}

// Values as another program (or a hand) may have left them; no range checks on reading.
const StoredCase kStored[] = {
    {"[General]\nSingleTab=7\n", true, 20, 0, "no"},
    {"[General]\nSingleTab=-1\nMAX_RECENT_FILES=0\nWindowState=5\n", true, 0, 5, "no"},
    {"[General]\nSingleTab=0\nMAX_RECENT_FILES=500\nHardwareDecoding=d3d11va\n", false, 500, 0, "auto"},
    {"[General]\nHardwareDecoding=dxva2-copy\n", false, 20, 0, "auto"},
    {"[General]\nHardwareDecoding=vaapi-copy\n", false, 20, 0, "vaapi-copy"},
    {"[General]\nHardwareDecoding=D3D11VA\n", false, 20, 0, "D3D11VA"},
    {"[General]\nMAX_RECENT_FILES= 12 \nHardwareDecoding=\n", false, 12, 0, ""},
};

class SettingsStored : public Settings, public testing::WithParamInterface<StoredCase> { };

TEST_P(SettingsStored, ReadAsStored)
{
    writeFile(GetParam().file);
    const MainSettings s = RegistrySettings(path()).readAll(1.0);
    EXPECT_EQ(s.SingleTab, GetParam().bSingleTab);
    EXPECT_EQ(s.MAX_RECENT, GetParam().nMaxRecent);
    EXPECT_EQ(s.Window.WindowState, GetParam().nWindowState);
    EXPECT_EQ(s.HardwareDecoding, QString::fromUtf8(GetParam().hardwareDecoding));
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsStored, testing::ValuesIn(kStored), caseIndex);

TEST_F(Settings, TextWhereANumberBelongsIsAnErrorNamingTheValue)
{
    writeFile("[General]\nHeight=tall\n");
    QStringList said;
    RegistrySettings settings(path());
    settings.onBadValue([&](const QString& sError) { said << sError; });
    EXPECT_EQ(settings.ReadRegWindowState().Height, zelto::MainSettings().Window.Height);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("Height"))) << qPrintable(said.first());
    EXPECT_TRUE(said.first().contains(QStringLiteral("tall")));
    EXPECT_EQ(RegistrySettings(path()).ReadRegStyle(), QStringLiteral("DevExpressStyle")) << "other values still read";
}

struct TabBoundCase {
    const char* file;
    int nRead;
    const char* said; // part of the message about a bad value; nullptr when none is due
};

// The bound of tabs opened at once: absent or unusable, it is the default, and an unusable one is said.
TEST_F(Settings, TabBoundReadsItsDefaultForAnUnusableValue)
{
    const TabBoundCase cases[] = {
        {"", 16, nullptr},
        {"[General]\nMAX_TABS_AT_ONCE=40\n", 40, nullptr},
        {"[General]\nMAX_TABS_AT_ONCE=1\n", 1, nullptr},
        {"[General]\nMAX_TABS_AT_ONCE=0\n", 16, "(„0“)"},
        {"[General]\nMAX_TABS_AT_ONCE=-3\n", 16, "(„-3“)"},
        {"[General]\nMAX_TABS_AT_ONCE=many\n", 16, "(„many“)"},
    };
    for (const TabBoundCase& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file);
        QStringList said;
        RegistrySettings settings(path());
        settings.onBadValue([&](const QString& sError) { said << sError; });
        EXPECT_EQ(settings.readAll(1.0).MAX_TABS_AT_ONCE, c.nRead);
        if (!c.said) {
            EXPECT_TRUE(said.isEmpty()) << qPrintable(said.join(QLatin1Char('\n')));
            continue;
        }
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().contains(QStringLiteral("MAX_TABS_AT_ONCE"))) << qPrintable(said.first());
        EXPECT_TRUE(said.first().contains(QString::fromUtf8(c.said))) << qPrintable(said.first());
    }
    ASSERT_TRUE(Succeeded(RegistrySettings(path()).WriteRegMaxTabsAtOnce(3)));
    EXPECT_EQ(RegistrySettings(path()).ReadRegMaxTabsAtOnce(), 3);
}

TEST_F(Settings, RecordSegmentOutsideItsRangeIsReportedAndTakesTheDefault)
{
    const std::pair<const char*, int> cases[] = {
        {"", 600},
        {"RecordSegmentSeconds=30\n", 30},
        {"RecordSegmentSeconds=86400\n", 86400},
        {"RecordSegmentSeconds=0\n", 600},
        {"RecordSegmentSeconds=-5\n", 600},
        {"RecordSegmentSeconds=86401\n", 600},
        {"RecordSegmentSeconds=short\n", 600},
    };
    for (const auto& [sLine, nExpected] : cases) {
        writeFile(QByteArray("[General]\n") + sLine);
        QStringList yReported;
        RegistrySettings settings(path());
        settings.onBadValue([&](const QString& sError) { yReported << sError; });
        EXPECT_EQ(settings.ReadRegRecordSegmentSeconds(), nExpected) << sLine;
        const bool bGood = nExpected != 600 || *sLine == 0;
        EXPECT_EQ(yReported.size(), bGood ? 0 : 1) << sLine;
        if (!bGood) {
            EXPECT_TRUE(yReported.value(0).contains(QStringLiteral("RecordSegmentSeconds"))) << sLine;
        }
    }
}

// How fast a moving camera turns, in percent: an unusable value is reported and the default steers.
TEST_F(Settings, PtzSpeedOutsideItsRangeIsReportedAndTakesTheDefault)
{
    const struct {
        const char* sLine;
        int nRead;
        bool bReported;
    } cases[] = {
        {"", RegistrySettings::kDefaultPtzSpeed, false},
        {"PtzSpeed=1\n", 1, false},
        {"PtzSpeed=100\n", 100, false},
        {"PtzSpeed=0\n", RegistrySettings::kDefaultPtzSpeed, true},
        {"PtzSpeed=101\n", RegistrySettings::kDefaultPtzSpeed, true},
        {"PtzSpeed=fast\n", RegistrySettings::kDefaultPtzSpeed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sLine);
        writeFile(QByteArray("[General]\n") + c.sLine);
        QStringList yReported;
        RegistrySettings settings(path());
        settings.onBadValue([&](const QString& sError) { yReported << sError; });
        EXPECT_EQ(settings.ReadRegPtzSpeed(), c.nRead);
        ASSERT_EQ(yReported.size(), c.bReported ? 1 : 0);
        if (c.bReported) {
            EXPECT_TRUE(yReported.first().contains(QStringLiteral("PtzSpeed"))) << qPrintable(yReported.first());
        }
    }
    ASSERT_TRUE(Succeeded(RegistrySettings(path()).WriteRegPtzSpeed(20)));
    EXPECT_EQ(RegistrySettings(path()).ReadRegPtzSpeed(), 20);
}

// Which reader takes RTSP addresses; a value that names neither is reported and GStreamer stays.
TEST_F(Settings, RtspReaderIsGStreamerUnlessLibmpvIsAskedFor)
{
    const struct {
        const char* sLine;
        bool bGStreamer;
        bool bReported;
    } cases[] = {
        {"", true, false},
        {"RtspReader=libmpv\n", false, false},
        {"RtspReader= LibMPV \n", false, false},
        {"RtspReader= GStreamer \n", true, false},
        {"RtspReader=gstreamer\n", true, false},
        {"RtspReader=ffmpeg\n", true, true},
    };
    for (const auto& c : cases) {
        writeFile(QByteArray("[General]\n") + c.sLine);
        QStringList yReported;
        RegistrySettings settings(path());
        settings.onBadValue([&](const QString& sError) { yReported << sError; });
        EXPECT_EQ(settings.ReadRegGStreamerReadsRtsp(), c.bGStreamer) << c.sLine;
        ASSERT_EQ(yReported.size(), c.bReported ? 1 : 0) << c.sLine;
        if (c.bReported) {
            EXPECT_TRUE(yReported.first().contains(QStringLiteral("RtspReader"))) << qPrintable(yReported.first());
            EXPECT_TRUE(yReported.first().contains(QStringLiteral("ffmpeg"))) << qPrintable(yReported.first());
        }
    }
}

// How RTSP streams are sent; a value that names no transport is reported and "auto" stays.
TEST_F(Settings, RtspTransportIsAutoUnlessOneIsForced)
{
    const struct {
        const char* sLine;
        const char* sRead;
        bool bReported;
    } cases[] = {
        {"", "auto", false},
        {"RtspTransport=tcp\n", "tcp", false},
        {"RtspTransport= UDP \n", "udp", false},
        {"RtspTransport=multicast\n", "multicast", false},
        {"RtspTransport=http\n", "auto", true},
    };
    for (const auto& c : cases) {
        writeFile(QByteArray("[General]\n") + c.sLine);
        QStringList yReported;
        RegistrySettings settings(path());
        settings.onBadValue([&](const QString& sError) { yReported << sError; });
        EXPECT_EQ(settings.ReadRegRtspTransport(), QLatin1String(c.sRead)) << c.sLine;
        ASSERT_EQ(yReported.size(), c.bReported ? 1 : 0) << c.sLine;
        if (c.bReported) {
            EXPECT_TRUE(yReported.first().contains(QStringLiteral("RtspTransport"))) << qPrintable(yReported.first());
            EXPECT_TRUE(yReported.first().contains(QStringLiteral("http"))) << qPrintable(yReported.first());
        }
    }
}

TEST_F(Settings, RefusedWriteIsAnErrorNamingTheFile)
{
    writeFile("");
    const QString sBlocked = path() + QStringLiteral("/zelto.conf"); // below a plain file: nobody can write
    const zelto::Result<void> written = RegistrySettings(sBlocked).WriteRegMaxRecentFiles(7);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().contains(sBlocked)) << qPrintable(written.error());
}

TEST_F(Settings, OrganisationStoreLivesInTheConfigurationFolder)
{
    ASSERT_TRUE(Succeeded(RegistrySettings().WriteRegStyle(QStringLiteral("Blue"))));
    EXPECT_EQ(RegistrySettings().ReadRegStyle(), QStringLiteral("Blue"));
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tavo Software/zelto.conf")));
}

struct SizeCase {
    int nStored;
    double fScale;
    int nScreen;
};

void PrintTo(const SizeCase& c, std::ostream* pOut)
{
    *pOut << c.nStored << " at " << c.fScale;
}

// Halves go to the even neighbour: 643 x 1.5 = 964.5 -> 964, 1157 x 1.5 = 1735.5 -> 1736.
const SizeCase kSizes[] = {
    {643, 1.5, 964},
    {1157, 1.5, 1736},
    {643, 1.0, 643},
    {1157, 1.25, 1446},
    {643, 2.0, 1286},
    {3, 0.5, 2},
    {5, 0.5, 2},
    {7, 0.5, 4},
};

class WindowSize : public testing::TestWithParam<SizeCase> { };

TEST_P(WindowSize, ScalesAndRoundsHalvesToEven)
{
    EXPECT_EQ(RegistrySettings::toScreenPixels(GetParam().nStored, GetParam().fScale), GetParam().nScreen);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSize, testing::ValuesIn(kSizes), caseIndex);

TEST(WindowSizeStored, MaximisedSizeAtScaleOneAndAHalfComesBackWhole)
{
    EXPECT_EQ(RegistrySettings::toStoredPixels(964, 1.5), 643);
    EXPECT_EQ(RegistrySettings::toStoredPixels(1736, 1.5), 1157);
    EXPECT_EQ(RegistrySettings::toStoredPixels(1921, 1.0), 1921);
}

TEST(WindowStateCode, MapsBothWays)
{
    EXPECT_EQ(RegistrySettings::windowStateCode(Qt::WindowNoState), 0);
    EXPECT_EQ(RegistrySettings::windowStateCode(Qt::WindowMinimized | Qt::WindowMaximized), 1);
    EXPECT_EQ(RegistrySettings::windowStateCode(Qt::WindowMaximized), 2);
    EXPECT_EQ(RegistrySettings::windowStateCode(Qt::WindowFullScreen), 0);
    EXPECT_EQ(RegistrySettings::windowStatesFor(2, Qt::WindowNoState), Qt::WindowMaximized);
    EXPECT_EQ(RegistrySettings::windowStatesFor(3, Qt::WindowMaximized), Qt::WindowMaximized);
}

} // namespace
