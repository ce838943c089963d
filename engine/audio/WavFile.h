#pragma once
// Reads RIFF/WAVE files: integer PCM (8, 16, 24, 32 bit) and 32-bit float, mono or stereo.
#include "audio/ClipData.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Audio
{
// ContentError naming the file and what is wrong.
ClipData ReadWav(const std::filesystem::path& file);
ClipData ParseWav(const std::vector<uint8_t>& bytes, const std::string& fileName);
} // namespace Engine::Audio
