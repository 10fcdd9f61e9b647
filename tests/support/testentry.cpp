#include "tests/support/testmain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/tempdir.h"

namespace zelto::test {

namespace {

EntryStep& HelperMode()
{
    static EntryStep s_fnStep;
    return s_fnStep;
}

EntryStep& BeforeStart()
{
    static EntryStep s_fnStep;
    return s_fnStep;
}

// The desktop's message language, as Qt takes it: LANGUAGE's first entry, else the messages category.
std::string MessagesLanguage()
{
    for (const char* sVar : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* sValue = std::getenv(sVar); sValue && *sValue)
            return std::string(sValue).substr(0, std::string(sValue).find(':'));
    return "C";
}

// The program speaks English on an English desktop (settings/uilanguage.h); the tests read its
// Bulgarian texts whatever language the machine has. LC_ALL would outrank LC_MESSAGES, so its value
// moves to LANG, where it still stands for the other categories. Qt reads the language once, as its
// libraries load before main, so a process that was asked for English starts again with the pinned
// environment (the processes it starts get that environment anyway).
void KeepTextsBulgarian(char** argv)
{
    const bool bEnglish = MessagesLanguage().rfind("en", 0) == 0;
    if (const char* sAll = std::getenv("LC_ALL"); sAll && *sAll) {
        const std::string sValue = sAll;
        ::setenv("LANG", sValue.c_str(), 1);
        ::unsetenv("LC_ALL");
    }
    ::unsetenv("LANGUAGE");
    ::setenv("LC_MESSAGES", "C", 1);
    if (bEnglish)
        ::execv("/proc/self/exe", argv); // returns only on failure; the language tests then say so
}

} // namespace

void IsolateProcess()
{
    static std::unique_ptr<TempDir> cHome;
    if (cHome)
        return;
    cHome = std::make_unique<TempDir>("zelto-home");
    const struct {
        const char* sVar;
        const char* sSub;
    } yFolders[] = {{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"}};
    for (const auto& cFolder : yFolders) {
        const std::string sPath = cHome->file(cFolder.sSub);
        std::filesystem::create_directories(sPath);
        ::setenv(cFolder.sVar, sPath.c_str(), 1);
    }
    ::chmod(cHome->file("run").c_str(), 0700);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool SetHelperMode(EntryStep fnStep)
{
    HelperMode() = std::move(fnStep);
    return true;
}

bool SetBeforeStart(EntryStep fnStep)
{
    BeforeStart() = std::move(fnStep);
    return true;
}

int RunEntry(int& argc, char** argv, const std::function<int()>& fnRun)
{
    if (HelperMode())
        if (const std::optional<int> nExit = HelperMode()(argc, argv))
            return *nExit;
    KeepTextsBulgarian(argv);
    IsolateProcess();
    if (BeforeStart())
        if (const std::optional<int> nExit = BeforeStart()(argc, argv))
            return *nExit;
    return fnRun();
}

int RunGoogleTest(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests fork a process that has threads of its own (Qt's, the engine's).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}

} // namespace zelto::test
