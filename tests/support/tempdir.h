#pragma once

#include <string>

// A fresh folder under the system temp folder, removed with its contents on destruction.
class TempDir {
public:
    explicit TempDir(const std::string& sPrefix = "zelto-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_sPath; }
    // path() + "/" + sName
    std::string file(const std::string& sName) const;

private:
    std::string m_sPath;
};
