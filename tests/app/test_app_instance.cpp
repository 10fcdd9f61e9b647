// One running copy per user: where the lock lives and what a start does when it cannot be taken;
// the command line, the hand-over of addresses from a second start, and drops on the tab area.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLocalSocket>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/commandline.h"
#include "app/instanceclient.h"
#include "app/instanceserver.h"
#include "app/singleinstancelock.h"
#include "mainwindow/frmzeltoplayer.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/succeeded.h"
#include "tests/support/tempdir.h"
#include "tests/support/testclip.h"

namespace {

using Outcome = zelto::SingleInstanceLock::Outcome;

constexpr uid_t kOtherUser = 65534; // nobody

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* sName, const std::string& sValue) : m_sName(sName)
    {
        if (const char* sOld = std::getenv(sName))
            m_sOld = sOld, m_bHadOld = true;
        ::setenv(sName, sValue.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_bHadOld)
            ::setenv(m_sName, m_sOld.c_str(), 1);
        else
            ::unsetenv(m_sName);
    }

private:
    const char* m_sName;
    std::string m_sOld;
    bool m_bHadOld = false;
};

// A runtime folder and a configuration folder of their own, for one case.
struct LockPlaces {
    TempDir cRoot{"zelto-lock"};
    std::string sRuntime = cRoot.file("run");
    std::string sConfig = cRoot.file("config");
    std::string LockIn(const std::string& sBase) const
    {
        return sBase + "/zelto/" + zelto::SingleInstanceLock::kFileName;
    }
};

void MakePrivateFolder(const std::string& sPath)
{
    std::filesystem::create_directories(sPath);
    std::filesystem::permissions(sPath, std::filesystem::perms::owner_all);
}

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::ofstream(sPath) << sText;
}

std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct BrokenRuntimeCase {
    const char* sName;
    bool bNeedsRoot; // only root can hand a file to another user
    std::function<void(const LockPlaces&)> fnBreak;
    const char* sSaid; // part of the reason given
};

const BrokenRuntimeCase kBrokenRuntimeCases[] = {
    {"runtime folder missing", false, [](const LockPlaces&) {}, "No such file or directory"},
    {"lock file is a symbolic link", false,
        [](const LockPlaces& p) {
            MakePrivateFolder(p.sRuntime + "/zelto");
            WriteFile(p.cRoot.file("target"), "keep");
            std::filesystem::create_symlink(p.cRoot.file("target"), p.LockIn(p.sRuntime));
        },
        "symbolic link"},
    {"lock file of another user", true,
        [](const LockPlaces& p) {
            MakePrivateFolder(p.sRuntime + "/zelto");
            WriteFile(p.LockIn(p.sRuntime), "");
            ASSERT_EQ(::chown(p.LockIn(p.sRuntime).c_str(), kOtherUser, kOtherUser), 0);
        },
        "another user"},
    {"lock folder of another user", true,
        [](const LockPlaces& p) {
            MakePrivateFolder(p.sRuntime + "/zelto");
            ASSERT_EQ(::chown((p.sRuntime + "/zelto").c_str(), kOtherUser, kOtherUser), 0);
        },
        "another user"},
};

} // namespace

TEST(InstanceLock, AnUnusableRuntimePlaceIsReportedAndTheConfigFolderHoldsTheLock)
{
    for (const BrokenRuntimeCase& c : kBrokenRuntimeCases) {
        SCOPED_TRACE(c.sName);
        if (c.bNeedsRoot && ::geteuid() != 0)
            continue;
        LockPlaces places;
        c.fnBreak(places);
        ScopedEnv runtime("XDG_RUNTIME_DIR", places.sRuntime);
        ScopedEnv config("XDG_CONFIG_HOME", places.sConfig);

        zelto::SingleInstanceLock lock;
        const Outcome eOutcome = lock.acquire();
        ASSERT_EQ(eOutcome, Outcome::Acquired);
        EXPECT_EQ(lock.folder(), places.sConfig + "/zelto");
        std::ostringstream said;
        lock.Report(said, eOutcome);
        EXPECT_NE(said.str().find(places.sRuntime), std::string::npos) << said.str();
        EXPECT_NE(said.str().find(c.sSaid), std::string::npos) << said.str();
        EXPECT_NE(said.str().find(places.sConfig + "/zelto instead"), std::string::npos) << said.str();

        // A second copy started the same way finds the lock held and has nothing else to say.
        zelto::SingleInstanceLock second;
        EXPECT_EQ(second.acquire(), Outcome::HeldByAnother);
        EXPECT_EQ(second.folder(), lock.folder());
        if (std::filesystem::exists(places.cRoot.file("target"))) {
            EXPECT_EQ(ReadFile(places.cRoot.file("target")), "keep");
        }
    }
}

TEST(InstanceLock, HeldLockInTheRuntimeFolderEndsTheStartWithoutAWord)
{
    LockPlaces places;
    MakePrivateFolder(places.sRuntime);
    ScopedEnv runtime("XDG_RUNTIME_DIR", places.sRuntime);
    ScopedEnv config("XDG_CONFIG_HOME", places.sConfig);
    zelto::SingleInstanceLock first;
    ASSERT_EQ(first.acquire(), Outcome::Acquired);
    EXPECT_EQ(first.folder(), places.sRuntime + "/zelto");
    EXPECT_EQ(std::filesystem::status(first.folder()).permissions(), std::filesystem::perms::owner_all);

    zelto::SingleInstanceLock second;
    const Outcome eOutcome = second.acquire();
    EXPECT_EQ(eOutcome, Outcome::HeldByAnother);
    std::ostringstream said;
    second.Report(said, eOutcome);
    EXPECT_EQ(said.str(), "");
}

TEST(InstanceLock, WithNoUsablePlaceTheProgramRunsWithoutTheLock)
{
    LockPlaces places;
    WriteFile(places.sConfig, "a file where the configuration folder should be");
    ScopedEnv runtime("XDG_RUNTIME_DIR", places.sRuntime); // missing
    ScopedEnv config("XDG_CONFIG_HOME", places.sConfig);
    zelto::SingleInstanceLock lock;
    const Outcome eOutcome = lock.acquire();
    EXPECT_EQ(eOutcome, Outcome::Unavailable);
    EXPECT_FALSE(lock.held());
    std::ostringstream said;
    lock.Report(said, eOutcome);
    EXPECT_NE(said.str().find("running without the single-instance lock"), std::string::npos) << said.str();
}

TEST(InstanceLock, ARuntimeFolderMadeAfterTheFirstStartStillLeadsToTheFirstCopy)
{
    LockPlaces places;
    ScopedEnv runtime("XDG_RUNTIME_DIR", places.sRuntime); // missing at the first start
    ScopedEnv config("XDG_CONFIG_HOME", places.sConfig);
    auto first = std::make_unique<zelto::SingleInstanceLock>();
    ASSERT_EQ(first->acquire(), Outcome::Acquired);
    ASSERT_EQ(first->folder(), places.sConfig + "/zelto");
    MakePrivateFolder(places.sRuntime); // as Qt makes it once the first copy runs

    for (const char* sStart : {"second start", "third start"}) {
        SCOPED_TRACE(sStart);
        zelto::SingleInstanceLock later;
        EXPECT_EQ(later.acquire(), Outcome::HeldByAnother);
        EXPECT_EQ(later.folder(), first->folder());
        EXPECT_FALSE(later.held());
    }

    // Once the first copy has ended, the preferred place is the one taken.
    first.reset();
    zelto::SingleInstanceLock next;
    EXPECT_EQ(next.acquire(), Outcome::Acquired);
    EXPECT_EQ(next.folder(), places.sRuntime + "/zelto");
}

// The real program: a broken runtime folder is said on standard error and the window still comes.
TEST(InstanceLock, ProgramStartsAndSaysWhyWhenTheRuntimeFolderIsMissing)
{
    LockPlaces places;
    TempDir programFolder("zelto-program");
    const std::string sProgram = programFolder.file("zelto"); // its data files go beside it
    std::filesystem::copy_file(ZELTO_EXECUTABLE, sProgram);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(places.sRuntime));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(places.sConfig));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QString::fromStdString(sProgram), {});
    ASSERT_TRUE(program.waitForStarted());

    QByteArray said;
    const bool bSaid = WaitUntil([&] {
        said += program.readAllStandardError();
        return said.contains("instead\n") || program.state() != QProcess::Running;
    });
    EXPECT_TRUE(bSaid);
    EXPECT_TRUE(said.contains(places.sRuntime.c_str())) << said.constData();
    ScopedEnv runtime("XDG_RUNTIME_DIR", places.sRuntime);
    ScopedEnv config("XDG_CONFIG_HOME", places.sConfig);
    EXPECT_TRUE(WaitUntil([&] {
        zelto::SingleInstanceLock probe;
        return probe.acquire() == Outcome::HeldByAnother || program.state() != QProcess::Running;
    }));
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
}

// Command line ---------------------------------------------------------------------------------------

struct CommandLineCase {
    QStringList yArgs;
    zelto::CommandLine::Action eAction;
    QString sExpected; // the address made of the last argument, or part of the error
};

TEST(CommandLine, ReadsOptionsAndAddresses)
{
    using Action = zelto::CommandLine::Action;
    TempDir folder("zelto-args");
    const QString sFolder = QString::fromStdString(folder.path());
    WriteFile(folder.file("clip.mkv"), "x");
    WriteFile(folder.file("-dash.mkv"), "x");
    WriteFile(folder.file("tab\tname.mkv"), "x");
    const QString sRtsp = QStringLiteral("rtsp://viewer:p%40ss@127.0.0.1:8554/a%20b");
    const CommandLineCase cases[] = {
        {{QStringLiteral("--help")}, Action::Help, {}},
        {{QStringLiteral("-h"), QStringLiteral("--bogus")}, Action::Help, {}},
        {{QStringLiteral("--version")}, Action::Version, {}},
        {{QStringLiteral("--bogus")}, Action::Error, QStringLiteral("unknown option '--bogus'")},
        {{QStringLiteral("-")}, Action::Error, QStringLiteral("unknown option '-'")},
        {{QStringLiteral("clip.mkv")}, Action::Run, sFolder + QStringLiteral("/clip.mkv")},
        {{QStringLiteral("missing.mkv")}, Action::Error, QStringLiteral("no such file: missing.mkv")},
        {{sRtsp}, Action::Run, sRtsp},
        {{QStringLiteral("file://") + sFolder + QStringLiteral("/clip.mkv")}, Action::Run,
            sFolder + QStringLiteral("/clip.mkv")},
        {{QStringLiteral("--"), QStringLiteral("-dash.mkv")}, Action::Run, sFolder + QStringLiteral("/-dash.mkv")},
        {{QStringLiteral("rtsp://cam/\x1b[2J")}, Action::Error, QStringLiteral("control characters")},
        {{QStringLiteral("file://") + sFolder + QStringLiteral("/tab%09name.mkv")}, Action::Error,
            QStringLiteral("control characters")},
        {{QString()}, Action::Error, QStringLiteral("empty address")},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.yArgs.join(QLatin1Char(' ')).toStdString());
        const zelto::CommandLine line = zelto::CommandLine::Parse(c.yArgs, sFolder);
        EXPECT_EQ(line.action(), c.eAction);
        if (c.eAction == Action::Run) {
            ASSERT_EQ(line.addresses().size(), 1);
            EXPECT_EQ(line.addresses().last(), c.sExpected);
        } else if (c.eAction == Action::Error) {
            EXPECT_TRUE(line.error().contains(c.sExpected)) << line.error().toStdString();
            EXPECT_TRUE(line.addresses().isEmpty());
        }
    }
}

struct ProgramAnswerCase {
    const char* sArg;
    int nExit;
    const char* sOut;
    const char* sErr;
};

// The real program, without a display: help, version and mistakes need none.
TEST(CommandLine, ProgramAnswersHelpVersionAndMistakes)
{
    const ProgramAnswerCase cases[] = {
        {"--version", 0, "ZELTO Player " ZELTO_VERSION "\n", ""},
        {"--help", 0, "Usage: zelto [ADDRESS...]\n", ""},
        {"--bogus", 2, "", "zelto: unknown option '--bogus'\nTry 'zelto --help' for more information.\n"},
        {"no-such-file.mkv", 2, "", "zelto: no such file: no-such-file.mkv\n"},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    for (const ProgramAnswerCase& c : cases) {
        SCOPED_TRACE(c.sArg);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZELTO_EXECUTABLE), {QString::fromLatin1(c.sArg)});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.nExit);
        EXPECT_TRUE(program.readAllStandardOutput().startsWith(c.sOut));
        EXPECT_TRUE(program.readAllStandardError().startsWith(c.sErr));
    }
}

struct NoDisplayCase {
    const char* sName;
    const char* sDisplay; // none: DISPLAY unset
    bool bNothingMade;    // told before any lock file or folder is made
};

// The real program, where no window can be shown: a reason and exit status 1, no abort.
TEST(NoDisplay, ProgramSaysSoAndEnds)
{
    const NoDisplayCase cases[] = {
        {"DISPLAY unset", nullptr, true},
        {"DISPLAY names a display nobody serves", ":4242", false},
    };
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.sName);
        LockPlaces places;
        MakePrivateFolder(places.sRuntime);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(places.sRuntime));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(places.sConfig));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        if (c.sDisplay)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.sDisplay));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZELTO_EXECUTABLE), {QStringLiteral("rtsp://127.0.0.1:9/none")});
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray said = program.readAllStandardError();
        EXPECT_TRUE(said.contains("zelto: no display was found")) << said.constData();
        if (c.bNothingMade) {
            EXPECT_FALSE(std::filesystem::exists(places.sRuntime + "/zelto"));
            EXPECT_FALSE(std::filesystem::exists(places.sConfig));
        }
    }
}

// The names the desktop knows the program by --------------------------------------------------------

TEST(DesktopIdentity, WindowsCarryTheMenuEntrysIdIconAndVersion)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(ZELTO_APP_ID));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral(ZELTO_VERSION));
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_GT(icon.pixmap(48, 48).toImage().pixelColor(24, 24).alpha(), 0) << "the icon draws nothing";
}

// Hand-over from a second start ---------------------------------------------------------------------

namespace {

// This process plays the running copy: it holds the lock and listens beside it.
struct RunningCopy {
    zelto::SingleInstanceLock cLock;
    zelto::InstanceServer cServer;
    QString sProblem;
    bool Start()
    {
        if (cLock.acquire() != Outcome::Acquired)
            return false;
        const zelto::Result<void> listening = cServer.Listen(QString::fromStdString(cLock.folder()));
        sProblem = listening.error();
        return listening.ok();
    }
};

// A second start of the real program; the event loop keeps running meanwhile, so this process can answer.
bool RunSecondStart(QProcess& program, const QStringList& yArgs)
{
    program.start(QStringLiteral(ZELTO_EXECUTABLE), yArgs);
    return program.waitForStarted() && WaitUntil([&] { return program.state() == QProcess::NotRunning; }, 60000);
}

// A client in a child process, as this user or as nobody: 0 when the running copy answered,
// 3 when it hung up without an answer, 4 when the socket could not be reached at all.
int ConnectFromChild(const std::string& sSocket, bool bAsOtherUser)
{
    const pid_t nPid = ::fork();
    if (nPid == 0) {
        if (bAsOtherUser && (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0))
            ::_exit(5);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, sSocket.c_str(), sizeof addr.sun_path - 1);
        const int nFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(nFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ::_exit(4);
        const char sMessage[] = "rtsp://127.0.0.1:9/none\n\n";
        if (::write(nFd, sMessage, sizeof sMessage - 1) < 0)
            ::_exit(6);
        char buf[8];
        ::_exit(::read(nFd, buf, sizeof buf) > 0 ? 0 : 3);
    }
    int nStatus = 0;
    WaitUntil([&] { return ::waitpid(nPid, &nStatus, WNOHANG) == nPid; }, 60000);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// Takes back the small blocks freed so far and fills them with junk, as a busy program soon does:
// a use after free then ends the test at once instead of passing by luck.
std::vector<std::unique_ptr<char[]>> TakeBackFreedMemory()
{
    std::vector<std::unique_ptr<char[]>> yBlocks;
    for (std::size_t nSize = 8; nSize <= 4096; nSize += 8) {
        for (int i = 0; i < 16; ++i) {
            yBlocks.emplace_back(new char[nSize]);
            std::memset(yBlocks.back().get(), 0x5a, nSize);
        }
    }
    return yBlocks;
}

} // namespace

TEST_F(StreamTest, SecondStartHandsItsAddressesToTheRunningWindow)
{
    Tfrmzeltoplayer* w = StartWindow();
    RunningCopy running;
    ASSERT_TRUE(running.Start()) << running.sProblem.toStdString();
    QObject::connect(
        &running.cServer, &zelto::InstanceServer::addressesReceived, w, &Tfrmzeltoplayer::TakeHandedOverAddresses);
    struct stat st { };
    ASSERT_EQ(::lstat(running.cLock.folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    QProcess second;
    const QString sSecure = UrlWithCredentials("secure", RtspTestServer::kUser, RtspTestServer::kPassword);
    ASSERT_TRUE(RunSecondStart(second, {Url("vga"), sSecure}));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    ASSERT_EQ(Tabs(w)->count(), 2);
    EXPECT_EQ(Tabs(w)->currentIndex(), 1);
    EXPECT_EQ(w->windowTitle(), UrlWithCredentials("secure", RtspTestServer::kUser, "***"));
    EXPECT_TRUE(WaitPlaying());
}

TEST(HandOver, ASocketOfAnotherUserIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a socket to another user";
    RunningCopy running;
    ASSERT_EQ(running.cLock.acquire(), Outcome::Acquired);
    const std::string sSocket =
        zelto::InstanceServer::SocketPath(QString::fromStdString(running.cLock.folder())).toStdString();
    // Someone else's listener where ours should be.
    const int nListener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, sSocket.c_str(), sizeof addr.sun_path - 1);
    ::unlink(sSocket.c_str());
    ASSERT_EQ(::bind(nListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(nListener, 4), 0);
    ASSERT_EQ(::chown(sSocket.c_str(), kOtherUser, kOtherUser), 0);

    QProcess second;
    ASSERT_TRUE(RunSecondStart(second, {QStringLiteral("rtsp://127.0.0.1:9/none")}));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("is not a socket of this user; not used"));
    pollfd p{nListener, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the second start connected";
    ::close(nListener);
    ::unlink(sSocket.c_str());
}

TEST(HandOver, APeerOfAnotherUserIsTurnedAwayEvenWhenTheModesLetItIn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can connect as another user";
    TempDir folder("zelto-open");
    ::chmod(folder.path().c_str(), 0711);
    zelto::InstanceServer server;
    ASSERT_TRUE(Succeeded(server.Listen(QString::fromStdString(folder.path()))));
    const std::string sSocket = zelto::InstanceServer::SocketPath(QString::fromStdString(folder.path())).toStdString();
    ::chmod(sSocket.c_str(), 0777);
    int nReceived = 0;
    QObject::connect(&server, &zelto::InstanceServer::addressesReceived, [&] { ++nReceived; });

    EXPECT_EQ(ConnectFromChild(sSocket, true), 3);
    EXPECT_EQ(nReceived, 0);
    EXPECT_EQ(ConnectFromChild(sSocket, false), 0);
    EXPECT_EQ(nReceived, 1);
}

TEST(HandOver, ASecondStartWithoutADisplayStillHandsItsAddressesOver)
{
    RunningCopy running;
    ASSERT_TRUE(running.Start()) << running.sProblem.toStdString();
    QStringList yReceived;
    QObject::connect(&running.cServer, &zelto::InstanceServer::addressesReceived,
        [&](const QStringList& yAddresses) { yReceived += yAddresses; });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess second;
    second.setProcessEnvironment(env);
    ASSERT_TRUE(RunSecondStart(second, {QStringLiteral("rtsp://127.0.0.1:9/none")}));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    EXPECT_TRUE(WaitUntil([&] { return !yReceived.isEmpty(); }));
    EXPECT_EQ(yReceived.join(QLatin1Char(' ')).toStdString(), "rtsp://127.0.0.1:9/none");
}

// Playing may open a message box; its event loop lets the sender hang up and the socket go.
TEST(HandOver, AddressesArriveOnceTheSocketIsDoneWithThem)
{
    TempDir folder("zelto-nested");
    zelto::InstanceServer server;
    ASSERT_TRUE(Succeeded(server.Listen(QString::fromStdString(folder.path()))));
    int nReceived = 0;
    bool bSocketGone = false;
    std::vector<std::unique_ptr<char[]>> yJunk;
    QObject::connect(&server, &zelto::InstanceServer::addressesReceived, [&] {
        ++nReceived;
        bSocketGone = WaitUntil([&] { return server.findChildren<QLocalSocket*>().isEmpty(); });
        yJunk = TakeBackFreedMemory();
    });
    const std::string sSocket = zelto::InstanceServer::SocketPath(QString::fromStdString(folder.path())).toStdString();
    EXPECT_EQ(ConnectFromChild(sSocket, false), 0);
    EXPECT_TRUE(WaitUntil([&] { return nReceived == 1; }));
    EXPECT_TRUE(bSocketGone);
    // Still listening: the next start is heard.
    EXPECT_EQ(ConnectFromChild(sSocket, false), 0);
    EXPECT_TRUE(WaitUntil([&] { return nReceived == 2; }));
}

// A running copy that answers only after the start gave up (stopped, or busy): the start says so, and
// the addresses do not play late, nor twice when the start is tried again.
TEST(HandOver, AddressesThatCameTooLateAreNotPlayed)
{
    TempDir folder("zelto-late");
    const QString sFolder = QString::fromStdString(folder.path());
    zelto::InstanceServer server;
    ASSERT_TRUE(Succeeded(server.Listen(sFolder)));
    QStringList yReceived; // one line per hand-over
    QObject::connect(&server, &zelto::InstanceServer::addressesReceived,
        [&](const QStringList& yAddresses) { yReceived.append(yAddresses.join(QLatin1Char(' '))); });

    // No event loop runs here meanwhile: the running copy is as good as stopped.
    const QStringList yAddresses{QStringLiteral("rtsp://127.0.0.1:9/late")};
    const zelto::Result<void> sent = zelto::InstanceClient::Send(sFolder, yAddresses, std::chrono::milliseconds(300));
    EXPECT_FALSE(sent.ok());
    EXPECT_TRUE(sent.error().contains("did not answer")) << sent.error().toStdString();

    std::atomic<bool> bRetried{false};
    zelto::Result<void> taken = zelto::Failure{QStringLiteral("not tried")};
    std::thread retry([&] {
        taken = zelto::InstanceClient::Send(sFolder, yAddresses);
        bRetried = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return bRetried && !yReceived.isEmpty(); }, 60000));
    retry.join();
    EXPECT_TRUE(Succeeded(taken));
    EXPECT_EQ(yReceived.join(QLatin1Char('\n')).toStdString(), "rtsp://127.0.0.1:9/late");
}

// Whatever another client sends: a message with one address the running copy cannot play is refused
// as a whole, and the start that sent it hears so instead of "OK".
TEST(HandOver, AMessageWithAnAddressThatCannotPlayIsRefused)
{
    TempDir folder("zelto-refused");
    const QString sFolder = QString::fromStdString(folder.path());
    zelto::InstanceServer server;
    ASSERT_TRUE(Succeeded(server.Listen(sFolder)));
    QStringList yReceived;
    QObject::connect(&server, &zelto::InstanceServer::addressesReceived,
        [&](const QStringList& yAddresses) { yReceived.append(yAddresses); });
    const QStringList yRefused[] = {
        {QStringLiteral("rtsp://127.0.0.1:9/a"), QStringLiteral("/tmp/tab\tname.mkv")},
        {QStringLiteral("relative/clip.mkv")},
    };
    for (const QStringList& yAddresses : yRefused) {
        SCOPED_TRACE(yAddresses.join(QLatin1Char(' ')).toStdString());
        zelto::Result<void> sent = zelto::Failure{QStringLiteral("not tried")};
        std::atomic<bool> bDone{false};
        std::thread sender([&] {
            sent = zelto::InstanceClient::Send(sFolder, yAddresses);
            bDone = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return bDone.load(); }, 60000));
        sender.join();
        ASSERT_FALSE(sent.ok());
        EXPECT_TRUE(sent.error().contains(QStringLiteral("refused"))) << sent.error().toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(yReceived.isEmpty()) << yReceived.join(QLatin1Char(' ')).toStdString();
}

// Drops ---------------------------------------------------------------------------------------------------

namespace {

// What a drag from a file manager or a browser delivers: enter, then the drop, at the widget's middle.
bool DropOn(QWidget* target, QMimeData* data)
{
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(middle), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

TEST_F(StreamTest, DroppedAddressOrFilePlaysInATab)
{
    Tfrmzeltoplayer* w = StartWindow();
    QMimeData words;
    words.setText(QStringLiteral("just some words"));
    EXPECT_FALSE(DropOn(Tabs(w), &words));
    EXPECT_EQ(Tabs(w)->count(), 0);

    QMimeData link;
    link.setText(Url("vga") + QLatin1Char('\n')); // a link dragged from a browser's address bar
    ASSERT_TRUE(DropOn(Tabs(w), &link));
    ASSERT_TRUE(WaitUntil([&] { return Tabs(w)->count() == 1; }));
    EXPECT_EQ(w->windowTitle(), Url("vga"));
    EXPECT_TRUE(WaitPlaying());

    // A file from a file manager, dropped on the picture of the playing tab.
    TempDir clips("zelto-drop");
    const std::string sClip = MakeTestClip(clips.path());
    ASSERT_FALSE(sClip.empty());
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(sClip))});
    ASSERT_TRUE(DropOn(Tabs(w)->currentWidget(), &file));
    ASSERT_TRUE(WaitUntil([&] { return Tabs(w)->count() == 2; }));
    EXPECT_EQ(w->windowTitle(), QFileInfo(QString::fromStdString(sClip)).fileName());
    EXPECT_TRUE(WaitPlaying());
}
