#pragma once
// The application's private, persistent data directory.
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::App
{
// The directory in use, without a trailing separator; created (owner-only) on first use.
// Throws Files::FileError when it cannot be created.
std::filesystem::path DataDirectory();
// Overrides the directory (the app's --data-dir); an empty path restores the default.
// Relative paths are taken from the current directory.
void SetDataDirectory(const std::filesystem::path& path);
// The application's folder name under the data home (and its default window title); the
// program's own name until set. ArgumentError unless it is one plain folder name.
void SetApplicationName(std::string_view name);
std::string ApplicationName();
// $XDG_DATA_HOME/NAME, or ~/.local/share/NAME when that is unset or not absolute.
std::filesystem::path DefaultDataDirectory();
// A file or folder inside the data directory. `relative` must stay inside it: an
// empty, absolute or ".."-containing name throws ArgumentError.
std::filesystem::path DataPath(std::string_view relative);
} // namespace Engine::App
