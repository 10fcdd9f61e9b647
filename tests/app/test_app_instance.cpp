// One running copy per user: where the lock lives and what a start does when it cannot be taken.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/singleinstancelock.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/tempdir.h"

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
    std::string LockIn(const std::string& sBase) const { return sBase + "/zelto/" + zelto::SingleInstanceLock::kFileName; }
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
