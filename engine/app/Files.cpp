/*
 * Reads whole files into memory and replaces or removes them, with FileError carrying the path
 * when a read or removal fails. Both write overloads end in an AtomicFile that is filled through
 * its stream and then committed, and both reads go through ReadAllText.
 */
#include "app/Files.h"

#include "app/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

namespace Engine::Files
{
namespace
{
std::string SystemError(int error)
{
    return std::strerror(error);
}
} // namespace

void WriteAtomically(const std::filesystem::path& path, const StreamWriter& writer)
{
    AtomicFile file(path);
    writer(file.stream());
    // Reached only when the writer returned normally; an exception from it leaves before the
    // commit.
    file.Commit();
}

void WriteAtomically(const std::filesystem::path& path, std::string_view contents)
{
    // The lambda holds just a view, which stays valid because the writer runs before this call
    // returns.
    WriteAtomically(path, [contents](std::ostream& out)
                    { out.write(contents.data(), static_cast<std::streamsize>(contents.size())); });
}

std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path)
{
    std::string text = ReadAllText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string ReadAllText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw FileError(path, "cannot open for reading: " + SystemError(errno));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw FileError(path, "reading failed: " + SystemError(errno));
    return text;
}

bool Exists(const std::filesystem::path& path)
{
    std::error_code ec;
    // With an error code a failed lookup gives false instead of throwing; a directory also gives
    // false.
    return std::filesystem::is_regular_file(path, ec);
}

bool Remove(const std::filesystem::path& path)
{
    std::error_code ec;
    bool removed = std::filesystem::remove(path, ec);
    if (ec)
        throw FileError(path, "cannot remove: " + ec.message());
    return removed;
}

} // namespace Engine::Files
