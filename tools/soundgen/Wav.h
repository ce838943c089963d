#pragma once
// Writes 16-bit PCM RIFF/WAVE files.
#include <filesystem>
#include <vector>

namespace SoundGen
{
// `samples` are interleaved floats in -1..1; values outside are clipped.
void WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int frequency);
} // namespace SoundGen
