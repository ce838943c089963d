#pragma once
// A file being replaced: written through stream(), it takes the place of the target only
// on Commit(). Dropped without Commit() (an exception, an early return), it is removed and
// the target is left exactly as it was.
#include <filesystem>
#include <memory>
#include <ostream>

namespace Engine::Files
{
class AtomicFile
{
public:
    // Creates the temporary file beside `path` (owner-only permissions), first removing the
    // temporary files of `path` that a crash mid-save left (those no living writer holds);
    // throws FileError.
    explicit AtomicFile(std::filesystem::path path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    std::ostream& stream();
    // Flushes, syncs to disk and renames over the target. Throws FileError on any failure,
    // after which the target is unchanged. Writing after Commit() is an error.
    void Commit();
    bool isCommitted() const { return m_Committed; }
    const std::filesystem::path& path() const { return m_Path; }

private:
    class Impl;
    std::filesystem::path m_Path;
    std::unique_ptr<Impl> m_Impl;
    bool m_Committed = false;
};
} // namespace Engine::Files
