/*
 * Turns the bytes of a WAV file into interleaved float samples. ParseWav first walks the chunks,
 * noting the format and where the sample data lies, then checks the format, and only then decodes,
 * so the two chunks may come in either order. Whatever it can't read ends in a ContentError with
 * the file name; no partial clip is returned.
 */
#include "audio/WavFile.h"

#include "core/Errors.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Engine::Audio
{
namespace
{
uint32_t Read32(const uint8_t* p)
{
    // The top byte is widened to unsigned first, as shifting it by 24 as an int could reach the
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

[[noreturn]] void Fail(const std::string& file, const std::string& message)
{
    throw ContentError(file, "", message);
}
} // namespace

ClipData ParseWav(const std::vector<uint8_t>& bytes, const std::string& fileName)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        Fail(fileName, "not a RIFF/WAVE file");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t frequency = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = Read32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction can't wrap, whereas
        // adding a huge size to body might on a 32-bit size_t.
        if (size > bytes.size() - body)
            Fail(fileName,
                 "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end");
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (size < 16)
                Fail(fileName, "format chunk too short");
            const uint8_t* f = bytes.data() + body;
            format = Read16(f);
            channels = Read16(f + 2);
            frequency = Read32(f + 4);
            bits = Read16(f + 14);
            // The sub-format word sits at bytes 24 and 25 of the chunk, hence the minimum of 26.
            if (format == 0xFFFE && size >= 26) // extensible: the sub-format's first word is the real tag
                format = Read16(f + 24);
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            data = bytes.data() + body;
            dataSize = size;
        }
        // A 5-byte chunk whose body starts at 20 is followed by one at 26, not 25. Unknown chunks
        // are skipped the same way.
        at = body + size + (size & 1); // chunks are padded to even sizes
    }
    if (!channels)
        Fail(fileName, "no format chunk");
    if (!data)
        Fail(fileName, "no data chunk");
    if (channels != 1 && channels != 2)
        Fail(fileName, std::to_string(channels) + " channels; only mono and stereo are supported");
    if (frequency < 1000 || frequency > 384000)
        Fail(fileName, "sample rate " + std::to_string(frequency) + " Hz is out of range");
    const bool isFloat = format == 3 && bits == 32;
    // From here bits is 8, 16, 24 or 32, so the width below is never zero.
    if (!isFloat && !(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)))
        Fail(fileName, "sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                           " bits is not supported; write 16-bit PCM");

    const size_t width = bits / 8;
    // Drops a trailing partial sample or frame: 10 bytes of 16-bit stereo hold 5 samples, of which
    // 4 are kept.
    const size_t count = dataSize / width / channels * channels;
    ClipData clip;
    clip.frequency = static_cast<int>(frequency);
    clip.channels = channels;
    clip.samples.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = data + i * width;
        float v = 0;
        switch (bits)
        {
        case 8:
            // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 255 about 0.992.
            // The wider integer formats are signed.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
            break;
        case 16:
            v = static_cast<int16_t>(Read16(p)) / 32768.0f;
            break;
        case 24:
            // The three bytes go into the top of a 32-bit word so that the sign bit lands in
            // place; the divisor is therefore 2^31, not 2^23.
            v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (uint32_t(p[2]) << 24)) / 2147483648.0f;
            break;
        case 32:
            if (isFloat)
            {
                uint32_t raw = Read32(p);
                // Copies the bit pattern; float samples are not clamped to -1..1.
                std::memcpy(&v, &raw, 4);
            }
            else
                v = static_cast<int32_t>(Read32(p)) / 2147483648.0f;
            break;
        }
        clip.samples[i] = v;
    }
    return clip;
}

ClipData ReadWav(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Fail(file.string(),
             "cannot open the file; build the vostrel_sounds target or set VOSTREL_SOUNDS_DIR");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseWav(bytes, file.string());
}
} // namespace Engine::Audio
