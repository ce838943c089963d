#pragma once
#include <string_view>

namespace Engine::App
{
// Installed memory in megabytes (MemTotal of /proc/meminfo, else sysconf); 0 if unknown.
int SystemMemoryMB();
// Graphics memory in megabytes as the renderer reported it; 0 (unknown) until it does.
int GraphicsMemoryMB();
void SetGraphicsMemoryMB(int megabytes);
// The MemTotal line of a /proc/meminfo text, in megabytes; 0 when absent or malformed.
int ParseMemTotalMB(std::string_view meminfo);
} // namespace Engine::App
