#include "app/AtomicFile.h"

#include "app/Files.h"
#include "core/Errors.h"
#include "core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <streambuf>
#include <unistd.h>
#include <vector>

namespace Engine::Files
{
namespace
{
std::mutex s_HookMutex;
std::function<void(const std::filesystem::path&)> s_BeforeRenameHook;

std::string SystemError(int error)
{
    return std::strerror(error);
}

std::filesystem::path DirectoryOf(const std::filesystem::path& target)
{
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// An output buffer straight over a file descriptor, so every write error is seen
// with its errno (a full disk must not pass for success).
class DescriptorBuffer : public std::streambuf
{
public:
    DescriptorBuffer() { setp(m_Buffer, m_Buffer + sizeof m_Buffer); }
    int error() const { return m_Error; }
    int fd() const { return m_Fd; }
    void SetFd(int fd) { m_Fd = fd; }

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
        if (m_Fd < 0)
        {
            m_Error = EBADF;
            return false;
        }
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

    int m_Fd = -1;
    int m_Error = 0;
    char m_Buffer[16 * 1024];
};

void SyncDirectory(const std::filesystem::path& target)
{
    std::filesystem::path dir = DirectoryOf(target);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The rename is already done; a failed directory sync only weakens durability.
    if (::fsync(fd) != 0)
        Log::Warning("[files] cannot sync directory " + dir.string() + ": " + SystemError(errno));
    ::close(fd);
}
} // namespace

class AtomicFile::Impl
{
public:
    explicit Impl(const std::filesystem::path& target) : m_Stream(&m_Buffer)
    {
        std::filesystem::path dir = DirectoryOf(target);
        std::string pattern = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            throw FileError(target,
                            "cannot create a temporary file in " + dir.string() + ": " + SystemError(errno));
        m_Buffer.SetFd(fd);
        m_TempPath = name.data();
    }
    ~Impl()
    {
        Close();
        if (!m_Renamed)
            ::unlink(m_TempPath.c_str());
    }

    int Close()
    {
        int fd = m_Buffer.fd();
        m_Buffer.SetFd(-1);
        return fd < 0 ? 0 : ::close(fd);
    }

    DescriptorBuffer m_Buffer;
    std::ostream m_Stream;
    std::filesystem::path m_TempPath;
    bool m_Renamed = false;
};

AtomicFile::AtomicFile(std::filesystem::path path) : m_Path(std::move(path))
{
    if (m_Path.empty() || !m_Path.has_filename())
        throw FileError(m_Path, "not a file path");
    m_Impl = std::make_unique<Impl>(m_Path);
}

AtomicFile::~AtomicFile() = default;

std::ostream& AtomicFile::stream()
{
    return m_Impl->m_Stream;
}

void AtomicFile::Commit()
{
    if (m_Committed)
        throw InvalidOperationError("[files] " + m_Path.string() + " was already committed");
    Impl& impl = *m_Impl;
    impl.m_Stream.flush();
    if (!impl.m_Stream)
        throw FileError(m_Path, "writing failed: " +
                                    SystemError(impl.m_Buffer.error() ? impl.m_Buffer.error() : EIO));
    if (::fsync(impl.m_Buffer.fd()) != 0)
        throw FileError(m_Path, "cannot flush to disk: " + SystemError(errno));
    if (impl.Close() != 0)
        throw FileError(m_Path, "closing the temporary file failed: " + SystemError(errno));
    // Anything written from here on fails instead of vanishing.
    impl.m_Stream.setstate(std::ios::badbit);
    {
        std::function<void(const std::filesystem::path&)> hook;
        {
            std::lock_guard lock(s_HookMutex);
            hook = s_BeforeRenameHook;
        }
        if (hook)
            hook(impl.m_TempPath);
    }
    if (::rename(impl.m_TempPath.c_str(), m_Path.c_str()) != 0)
        throw FileError(m_Path, "cannot replace the file: " + SystemError(errno));
    impl.m_Renamed = true;
    m_Committed = true;
    SyncDirectory(m_Path);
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
