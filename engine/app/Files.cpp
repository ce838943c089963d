#include "app/Files.h"

#include "core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Files
{
namespace
{
std::mutex s_HookMutex;
std::function<void(const std::filesystem::path&)> s_BeforeRenameHook;

std::string SystemError(int error) { return std::strerror(error); }

// An output buffer straight over a file descriptor, so every write error is seen
// with its errno (a full disk must not pass for success).
class DescriptorBuffer : public std::streambuf
{
public:
    explicit DescriptorBuffer(int fd) : m_Fd(fd) { setp(m_Buffer, m_Buffer + sizeof m_Buffer); }
    int error() const { return m_Error; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
        {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const char* data = pbase();
        size_t left = static_cast<size_t>(pptr() - pbase());
        while (left > 0)
        {
            ssize_t n = ::write(m_Fd, data, left);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                m_Error = errno;
                return false;
            }
            data += n;
            left -= static_cast<size_t>(n);
        }
        setp(m_Buffer, m_Buffer + sizeof m_Buffer);
        return true;
    }

    int m_Fd;
    int m_Error = 0;
    char m_Buffer[16 * 1024];
};

class TemporaryFile
{
public:
    explicit TemporaryFile(const std::filesystem::path& target)
    {
        std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
        std::string pattern = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        m_Fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_Fd < 0)
            throw FileError(target, "cannot create a temporary file in " + dir.string() + ": " + SystemError(errno));
        m_Path = name.data();
    }
    ~TemporaryFile()
    {
        Close();
        if (!m_Renamed)
            ::unlink(m_Path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_Fd; }
    const std::filesystem::path& path() const { return m_Path; }
    int Close()
    {
        if (m_Fd < 0)
            return 0;
        int result = ::close(m_Fd);
        m_Fd = -1;
        return result;
    }
    void MarkRenamed() { m_Renamed = true; }

private:
    int m_Fd = -1;
    std::filesystem::path m_Path;
    bool m_Renamed = false;
};

void SyncDirectory(const std::filesystem::path& target)
{
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The rename is already done; a failed directory sync only weakens durability.
    if (::fsync(fd) != 0)
        Log::Warning("[files] cannot sync directory " + dir.string() + ": " + SystemError(errno));
    ::close(fd);
}
} // namespace

void WriteAtomically(const std::filesystem::path& path, const StreamWriter& writer)
{
    if (path.empty() || !path.has_filename())
        throw FileError(path, "not a file path");
    TemporaryFile temp(path);
    {
        DescriptorBuffer buffer(temp.fd());
        std::ostream out(&buffer);
        writer(out);
        out.flush();
        if (!out)
            throw FileError(path, "writing failed: " + SystemError(buffer.error() ? buffer.error() : EIO));
    }
    if (::fsync(temp.fd()) != 0)
        throw FileError(path, "cannot flush to disk: " + SystemError(errno));
    if (temp.Close() != 0)
        throw FileError(path, "closing the temporary file failed: " + SystemError(errno));
    {
        std::function<void(const std::filesystem::path&)> hook;
        {
            std::lock_guard lock(s_HookMutex);
            hook = s_BeforeRenameHook;
        }
        if (hook)
            hook(temp.path());
    }
    if (::rename(temp.path().c_str(), path.c_str()) != 0)
        throw FileError(path, "cannot replace the file: " + SystemError(errno));
    temp.MarkRenamed();
    SyncDirectory(path);
}

void WriteAtomically(const std::filesystem::path& path, std::string_view contents)
{
    WriteAtomically(path, [contents](std::ostream& out) { out.write(contents.data(), static_cast<std::streamsize>(contents.size())); });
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

namespace Testing
{
void SetBeforeRenameHook(std::function<void(const std::filesystem::path&)> hook)
{
    std::lock_guard lock(s_HookMutex);
    s_BeforeRenameHook = std::move(hook);
}
} // namespace Testing
} // namespace Engine::Files
