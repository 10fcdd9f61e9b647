// The X server going away under the running program (a logout, a display closed) with tabs playing
// and a wall open: the program ends in order, as on a termination signal, on an X server of the
// test's own that the test then stops.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include "catalogue/wall.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/succeeded.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"

namespace {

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
    // A copy of the program in a folder of its own: that folder, writable, is its data folder.
    TempDir folder("zelto-display-loss");
    const QString sFolder = QString::fromStdString(folder.path());
    const QString sProgram = sFolder + QStringLiteral("/zelto");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZELTO_EXECUTABLE), sProgram));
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
