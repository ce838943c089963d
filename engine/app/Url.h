#pragma once
#include <string>
#include <string_view>

namespace Engine::App
{
// True for an absolute http or https URL with a host and no spaces or control characters.
bool IsOpenableUrl(std::string_view url);
// Hands the URL to the desktop's opener as one argument (no shell is involved) and
// does not wait for it. Other schemes are refused with a log line. Returns whether the
// opener was started.
bool OpenUrl(std::string_view url);
// The opener program, looked up on PATH; "xdg-open" by default.
void SetUrlOpener(std::string program);
} // namespace Engine::App
