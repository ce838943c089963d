/*
 * Works out installed memory from /proc/meminfo, falling back to sysconf when that text cannot be
 * read or parsed. The graphics figure is simply kept in an atomic, so one thread can set it while
 * another reads it.
 */
#include "app/Memory.h"

#include "app/Files.h"

#include <atomic>
#include <charconv>
#include <unistd.h>

namespace Engine::App
{
namespace
{
std::atomic<int> s_GraphicsMemoryMB{0};
}

int ParseMemTotalMB(std::string_view meminfo)
{
    constexpr std::string_view key = "MemTotal:";
    size_t at = meminfo.find(key);
    // The key counts only at the start of a line, and just its first occurrence is looked at.
    if (at == std::string_view::npos || (at > 0 && meminfo[at - 1] != '\n'))
        return 0;
    size_t pos = at + key.size();
    while (pos < meminfo.size() && meminfo[pos] == ' ')
        ++pos;
    long long kb = 0;
    auto [end, ec] = std::from_chars(meminfo.data() + pos, meminfo.data() + meminfo.size(), kb);
    if (ec != std::errc() || kb <= 0 ||
        std::string_view(end, meminfo.data() + meminfo.size()).substr(0, 3) != " kB")
        return 0;
    // 16384000 kB gives 16000.
    return static_cast<int>(kb / 1024);
}

int SystemMemoryMB()
{
    try
    {
        if (int mb = ParseMemTotalMB(Files::ReadAllText("/proc/meminfo")); mb > 0)
            return mb;
    }
    catch (const Files::FileError&)
    {
    }
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, as long may be 32 bits: 4194304 pages of 4096 bytes give 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int GraphicsMemoryMB()
{
    return s_GraphicsMemoryMB.load();
}
void SetGraphicsMemoryMB(int megabytes)
{
    s_GraphicsMemoryMB.store(megabytes > 0 ? megabytes : 0);
}
} // namespace Engine::App
