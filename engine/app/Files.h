#pragma once
// File access for saved data: whole-file reads and crash-safe replacement.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Files
{
// A file could not be read or written; names the file and the system's reason.
class FileError : public std::runtime_error
{
public:
    FileError(std::filesystem::path path, const std::string& message)
        : std::runtime_error("[files] " + path.string() + ": " + message), m_Path(std::move(path))
    {
    }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

using StreamWriter = std::function<void(std::ostream&)>;

// Replaces the file at `path` with what `writer` writes: the data goes to a temporary
// file in the same directory, is flushed to disk, then renamed over the target. If the
// writer throws or any step before the rename fails, the old file (if any) is left
// byte for byte as it was, the temporary file is removed and the error propagates
// (FileError for I/O failures, the writer's own exception otherwise).
// New files get owner-only permissions (0600).
void WriteAtomically(const std::filesystem::path& path, const StreamWriter& writer);
void WriteAtomically(const std::filesystem::path& path, std::string_view contents);

std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path);
std::string ReadAllText(const std::filesystem::path& path);
bool Exists(const std::filesystem::path& path);
// Removes a file; false (no error) when there was none.
bool Remove(const std::filesystem::path& path);

namespace Testing
{
// Called with the temporary file's path after it is written and synced, just before the
// rename; a hook that throws simulates a crash or failure at the last moment. Null clears it.
void SetBeforeRenameHook(std::function<void(const std::filesystem::path& temporary)> hook);
} // namespace Testing
} // namespace Engine::Files
