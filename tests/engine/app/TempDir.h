#pragma once
// The data directory pointed at a fresh temporary folder for one test.
#include "app/DataDirectory.h"
#include "support/TempDir.h"

#include <filesystem>

using Engine::Testing::TempDir;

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
