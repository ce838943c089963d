#pragma once
// A fresh directory under /tmp for one test, removed afterwards; also made the data directory.
#include "app/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-app-test-XXXXXX").string();
        m_Path = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// Points the data directory at a temporary folder for the test's lifetime.
class ScopedDataDirectory
{
public:
    ScopedDataDirectory() { Engine::App::SetDataDirectory(m_Dir.path() / "data"); }
    ~ScopedDataDirectory() { Engine::App::SetDataDirectory({}); }
    std::filesystem::path path() const { return m_Dir.path() / "data"; }
    const std::filesystem::path& root() const { return m_Dir.path(); }

private:
    TempDir m_Dir;
};
