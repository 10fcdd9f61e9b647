#include "tests/support/isolatedhome.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "tests/support/tempdir.h"

void IsolateUserFolders()
{
    static std::unique_ptr<TempDir> cHome;
    if (cHome) {
        return;
    }
    cHome = std::make_unique<TempDir>("zelto-home");
    const struct {
        const char* sVar;
        const char* sSub;
    } yFolders[] = {{"HOME", "home"},
                    {"XDG_CONFIG_HOME", "config"},
                    {"XDG_DATA_HOME", "data"},
                    {"XDG_CACHE_HOME", "cache"},
                    {"XDG_RUNTIME_DIR", "run"}};
    for (const auto& cFolder : yFolders) {
        const std::string sPath = cHome->file(cFolder.sSub);
        std::filesystem::create_directories(sPath);
        setenv(cFolder.sVar, sPath.c_str(), 1);
    }
    chmod(cHome->file("run").c_str(), 0700);
}
