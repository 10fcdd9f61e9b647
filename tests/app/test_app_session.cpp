// The program's process in the desktop session: the X server going away under it (a logout, a
// display closed), and a session without a bus. The real program runs, as a copy in a folder of its
// own, which is then its data folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QUuid>

#include <csignal>
#include <gtest/gtest.h>

#include "catalogue/wall.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/rtsptestserver.h"
#include "tests/support/succeeded.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"

namespace {

// The program copied into the folder; empty when the copy failed.
QString CopyOfTheProgram(const TempDir& folder)
{
    const QString sProgram = QString::fromStdString(folder.file("zelto"));
    return QFile::copy(QStringLiteral(ZELTO_EXECUTABLE), sProgram) ? sProgram : QString();
}

// The processes whose environment holds the line (the test's own aside).
QStringList ProcessesWith(const QByteArray& sLine)
{
    QStringList yFound;
    const QString sSelf = QString::number(QCoreApplication::applicationPid());
    for (const QString& sPid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cEnvironment(QStringLiteral("/proc/%1/environ").arg(sPid));
        if (sPid == sSelf || !cEnvironment.open(QIODevice::ReadOnly))
            continue;
        if (cEnvironment.readAll().split('\0').contains(sLine)) {
            QFile cName(QStringLiteral("/proc/%1/comm").arg(sPid));
            yFound << sPid + QLatin1Char(' ') + (cName.open(QIODevice::ReadOnly) ? cName.readAll().trimmed() : "?");
        }
    }
    return yFound;
}

// Xvfb on a display number of its own choosing, written into a file once it listens.
class OwnXServer {
public:
    explicit OwnXServer(const TempDir& folder) : m_sNumberFile(QString::fromStdString(folder.file("display")))
    {
        m_cServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_cServer.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
                QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp -screen 0 "
                               "1280x800x24 3>\"$0\""),
                m_sNumberFile});
        m_cServer.waitForStarted();
    }
    ~OwnXServer()
    {
        m_cServer.kill();
        m_cServer.waitForFinished();
    }
    // ":N" once the server listens; empty when it did not come up.
    QString WaitForDisplay()
    {
        QString sNumber;
        WaitUntil([&] {
            QFile cFile(m_sNumberFile);
            if (cFile.open(QIODevice::ReadOnly))
                sNumber = QString::fromLatin1(cFile.readAll()).trimmed();
            return !sNumber.isEmpty() || m_cServer.state() != QProcess::Running;
        });
        return sNumber.isEmpty() ? QString() : QLatin1Char(':') + sNumber;
    }
    void Stop()
    {
        m_cServer.terminate();
        m_cServer.waitForFinished(30000);
    }

private:
    QString m_sNumberFile;
    QProcess m_cServer;
};

// libmpv's X11 outputs, each a window of class "mpv", on that display.
int PlayerWindows(const QString& sDisplay)
{
    QProcess search;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), sDisplay);
    search.setProcessEnvironment(environment);
    search.start(QStringLiteral("xdotool"), {"search", "--class", "mpv"});
    search.waitForFinished();
    return int(search.readAllStandardOutput().trimmed().split('\n').size()) - (search.exitCode() == 0 ? 0 : 1);
}

} // namespace

TEST(DisplayLoss, TheProgramEndsInOrderWhenTheXServerGoesAway)
{
    TempDir folder("zelto-display-loss");
    const QString sFolder = QString::fromStdString(folder.path());
    const QString sProgram = CopyOfTheProgram(folder);
    ASSERT_FALSE(sProgram.isEmpty());
    const QString sClip = QString::fromStdString(MakeTestClip(folder.path(), 60.0));
    ASSERT_FALSE(sClip.isEmpty());
    const QString sSecondClip = sFolder + QStringLiteral("/second.mp4");
    ASSERT_TRUE(QFile::copy(sClip, sSecondClip));
    const QString sWalls = sFolder + QStringLiteral("/walls.json");
    const zelto::TWallFile cWalls{{{QString(), zelto::EWallLayout::Grid2, {}, QString(), QRect(), false}}, {}};
    ASSERT_TRUE(Succeeded(zelto::WallStore::save(sWalls, cWalls)));
    QSettings store(QStringLiteral("Tavo Software"), QStringLiteral("zelto"));
    store.clear();
    store.sync();

    OwnXServer server(folder);
    const QString sDisplay = server.WaitForDisplay();
    ASSERT_FALSE(sDisplay.isEmpty());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), sDisplay);
    program.setProcessEnvironment(environment);
    program.start(sProgram, {sClip, sSecondClip});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return PlayerWindows(sDisplay) >= 2 || program.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    server.Stop();
    ASSERT_TRUE(program.waitForFinished(60000));
    const std::string sErrors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << sErrors;
    EXPECT_EQ(program.exitCode(), 1) << sErrors;
    EXPECT_EQ(sErrors.find("corrupted"), std::string::npos) << sErrors;
    store.sync();
    EXPECT_EQ(store.value("WindowState").toString(), QStringLiteral("0")) << "the window's close ran";
    const auto kept = zelto::WallStore::load(sWalls);
    ASSERT_TRUE(Succeeded(kept));
    EXPECT_EQ(kept.value().yOpen.size(), 1) << "the wall open at the end is kept";
}

// Without a session bus, a stream that GStreamer receives (its network code asks GIO for the desktop's
// proxy settings) launches none: GIO's dconf module would start dbus-launch and a dbus-daemon that
// outlive the program.
TEST(NoSessionBus, AStreamReceivedByGStreamerLaunchesNoBus)
{
    RtspTestServer peer;
    ASSERT_TRUE(peer.ok());
    TempDir folder("zelto-no-bus");
    const QString sProgram = CopyOfTheProgram(folder);
    ASSERT_FALSE(sProgram.isEmpty());
    const QByteArray sMark = "ZELTO_TEST_MARK=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString sRuntime = QString::fromStdString(folder.file("run")); // no bus there
    ASSERT_TRUE(QDir().mkdir(sRuntime));
    ASSERT_TRUE(
        QFile::setPermissions(sRuntime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), sRuntime);
    environment.insert(QStringLiteral("ZELTO_RTSP_READER"), QStringLiteral("gstreamer"));
    environment.insert(QString::fromLatin1(sMark.split('=').first()), QString::fromLatin1(sMark.split('=').last()));
    // A display of its own: the players' windows on it are this program's.
    OwnXServer server(folder);
    const QString sDisplay = server.WaitForDisplay();
    ASSERT_FALSE(sDisplay.isEmpty());
    environment.insert(QStringLiteral("DISPLAY"), sDisplay);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(sProgram, {QString::fromStdString(peer.url("vga"))});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return PlayerWindows(sDisplay) >= 1 || program.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    const QStringList yLeft = ProcessesWith(sMark);
    EXPECT_TRUE(yLeft.isEmpty()) << "left behind by the program: " << yLeft.join(QStringLiteral(", ")).toStdString();
    for (const QString& sLeft : yLeft)
        ::kill(sLeft.section(QLatin1Char(' '), 0, 0).toInt(), SIGTERM);
}
