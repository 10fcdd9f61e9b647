/*
 * Makes a uniquely named folder when constructed and deletes it with everything inside when
 * destroyed.
 */
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

TempDir::TempDir(const std::string& sPrefix)
{
    std::string sTemplate = (std::filesystem::temp_directory_path() / (sPrefix + "-XXXXXX")).string();
    std::vector<char> yBuf(sTemplate.begin(), sTemplate.end());
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, null-terminated copy
    // of the template.
    yBuf.push_back('\0');
    if (!mkdtemp(yBuf.data())) {
        throw std::runtime_error("cannot create a temporary folder from " + sTemplate);
    }
    m_sPath = yBuf.data();
}

TempDir::~TempDir()
{
    // With an error_code, remove_all reports a file system error here instead of throwing out of
    // the destructor.
    std::error_code cErr;
    std::filesystem::remove_all(m_sPath, cErr);
}

std::string TempDir::file(const std::string& sName) const
{
    return m_sPath + "/" + sName;
}
