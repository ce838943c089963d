#pragma once
// A folder of its own under the system's temporary folder, removed with everything in it
// when the owner goes (a fuzz target's content folder).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace Engine::Fuzz
{
class ScratchFolder
{
public:
    explicit ScratchFolder(const char* prefix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
        {
            std::perror(("cannot create a folder like " + pattern).c_str());
            std::abort();
        }
        m_Path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_Path; }

    // Writes (or replaces) a file below the folder, making its folders.
    void Write(const std::filesystem::path& relative, std::string_view contents) const
    {
        std::filesystem::path file = m_Path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out.flush())
        {
            std::perror(("cannot write " + file.string()).c_str());
            std::abort();
        }
    }

    void Remove(const std::filesystem::path& relative) const
    {
        std::error_code ignored;
        std::filesystem::remove(m_Path / relative, ignored);
    }

private:
    std::filesystem::path m_Path;
};
} // namespace Engine::Fuzz
