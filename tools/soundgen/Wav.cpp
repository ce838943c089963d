/*
 * Builds a complete WAV image in memory, then writes it to disk in one go. The helpers append
 * little-endian integers and four-character tags, so the order of the calls in WriteWav is the
 * file layout. Failures reach the caller as exceptions.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace SoundGen
{
namespace
{
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}
} // namespace

void WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels,
              int frequency)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36. One second of mono at 44100 Hz
    // gives 88200 + 36 = 88236.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // integer PCM
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(frequency));
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo at 44100 Hz.
    Put32(out, static_cast<uint32_t>(frequency * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : samples)
    {
        float clipped = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 lets +1 fit in 16 bits; -1 becomes -32767, and -32768 is never
        // produced.
        auto v = static_cast<int16_t>(std::lround(clipped * 32767.0f));
        Put16(out, static_cast<uint16_t>(v));
    }

    // Write beside the target and rename, so an interrupted build never leaves a half file.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename, since Windows can refuse to rename
        // an open file.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f)
            throw std::runtime_error("cannot open " + temp.string() + " for writing");
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!f)
            throw std::runtime_error("cannot write " + temp.string());
    }
    std::filesystem::rename(temp, file);
}
} // namespace SoundGen
