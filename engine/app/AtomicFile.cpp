#include "app/AtomicFile.h"

#include "app/Files.h"
#include "core/Errors.h"
#include "core/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <streambuf>
#include <sys/file.h>
#include <sys/stat.h>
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

constexpr std::string_view TEMP_MARK = ".tmp-";
constexpr size_t TEMP_RANDOM_CHARS = 6; // mkostemp's XXXXXX

// ".NAME.tmp-", the start of every temporary file name of the target NAME.
std::string TempPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + std::string(TEMP_MARK);
}

// A writer holds an exclusive lock on its temporary file until it is renamed or removed;
// the kernel drops the lock when the writer's process dies, crashed or killed.
bool LockExclusively(int fd)
{
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Removes the temporary files of `target` that no living writer holds: those a crash mid-save
// left behind. Another writer's file, still being written, stays.
void RemoveAbandonedTemporaries(const std::filesystem::path& target)
{
    std::filesystem::path dir = DirectoryOf(target);
    const std::string prefix = TempPrefix(target);
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + TEMP_RANDOM_CHARS || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Never follow a link, and leave anything that is not a plain file alone.
        int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockExclusively(fd))
        {
            if (::unlink(it->path().c_str()) == 0)
                Log::Warning("[files] removed " + it->path().string() +
                             ", left by a save that did not finish");
        }
        ::close(fd);
    }
}

// True while `path` still names the file open on `fd` (a cleaner may have taken it between
// its creation and our lock).
bool StillNamed(int fd, const std::filesystem::path& path)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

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
        RemoveAbandonedTemporaries(target);
        std::filesystem::path dir = DirectoryOf(target);
        std::string pattern = (dir / (TempPrefix(target) + std::string(TEMP_RANDOM_CHARS, 'X'))).string();
        for (;;)
        {
            std::vector<char> name(pattern.begin(), pattern.end());
            name.push_back('\0');
            int fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd < 0)
                throw FileError(target, "cannot create a temporary file in " + dir.string() + ": " +
                                            SystemError(errno));
            // Held by another writer's clean-up, which removes it: make another. Without locks on
            // this file system the write goes on unguarded.
            if (!LockExclusively(fd) && errno == EWOULDBLOCK)
            {
                ::close(fd);
                continue;
            }
            if (StillNamed(fd, name.data()))
            {
                m_Buffer.SetFd(fd);
                m_TempPath = name.data();
                return;
            }
            ::close(fd); // another writer's clean-up took it before our lock: make another
        }
    }
    ~Impl()
    {
        Close();
        if (!m_Renamed)
            ::unlink(m_TempPath.c_str());
        ReleaseLock();
    }

    int Close()
    {
        int fd = m_Buffer.fd();
        m_Buffer.SetFd(-1);
        return fd < 0 ? 0 : ::close(fd);
    }

    // The lock outlives the written descriptor (closed to see its errors) until the rename:
    // a duplicate shares it.
    void KeepLockPastClose() { m_LockFd = ::dup(m_Buffer.fd()); }
    void ReleaseLock()
    {
        if (m_LockFd >= 0)
            ::close(m_LockFd);
        m_LockFd = -1;
    }

    DescriptorBuffer m_Buffer;
    std::ostream m_Stream;
    std::filesystem::path m_TempPath;
    bool m_Renamed = false;
    int m_LockFd = -1;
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
    impl.KeepLockPastClose();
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
    impl.ReleaseLock();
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
