// soundgen: synthesises the game's sound clips as WAV files (run at build time).
#include "../common/ToolArgs.h"
#include "Sounds.h"
#include "Synth.h"
#include "Wav.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void PrintHelp()
{
    std::puts("Usage: soundgen --out DIR [--only NAME] [--assets DIR] [--list] [--quiet]\n"
              "       soundgen --assets DIR\n"
              "\n"
              "Synthesises every sound clip of the game into DIR/NAME.wav (16-bit PCM, 44100 Hz).\n"
              "All sounds are procedural; the same build always writes the same files.\n"
              "\n"
              "  --out DIR     folder for the .wav files (created if missing)\n"
              "  --only NAME   write only this clip\n"
              "  --assets DIR  also (or, without --out, only) write an AudioClip asset descriptor\n"
              "                DIR/NAME.json per clip, for content/assets/sounds\n"
              "  --list        print the clip names, lengths and forms, and exit\n"
              "  --quiet       no progress lines\n"
              "  --help        this text");
}

// Puts the tool's name on each error; main returns the result as its exit status.
int Fail(const std::string& message)
{
    return Tools::Fail("soundgen", message);
}
} // namespace

// Arguments are checked before any folder is created. Clips are then made and written one at a
// time in catalogue order, and the first failure ends the run, leaving the files already finished
// in place.
int main(int argc, char** argv)
{
    std::filesystem::path out, assets;
    std::string only;
    bool list = false, quiet = false;
    const auto parsed = Tools::ToolArgs("soundgen", PrintHelp)
                            .Value("--out", out)
                            .Value("--only", only)
                            .Value("--assets", assets)
                            .Flag("--list", list)
                            .Flag("--quiet", quiet)
                            .Parse(argc, argv);
    // A value here means parsing has already settled the run, and it becomes the exit status.
    if (parsed)
        return *parsed;

    const auto& catalogue = SoundGen::Catalogue();
    // Listing comes before the folder check, so it needs neither --out nor --assets. It reads only
    // the catalogue entries and synthesises nothing.
    if (list)
    {
        for (const auto& sound : catalogue)
            std::printf("%-20s %5.2f s  %s%s\n", sound.name.c_str(), sound.seconds,
                        sound.channels == 2 ? "stereo" : "mono", sound.loops ? ", loops" : "");
        return 0;
    }
    if (out.empty() && assets.empty())
        return Fail("--out DIR (or --assets DIR) is required");
    // Without this check a mistyped name would match nothing in the loop below, and the run would
    // report success with no clip written.
    if (!only.empty())
    {
        bool known = false;
        for (const auto& sound : catalogue)
            known = known || sound.name == only;
        if (!known)
            return Fail("no clip named '" + only + "'; --list shows the names");
    }

    try
    {
        if (!out.empty())
            std::filesystem::create_directories(out);
        if (!assets.empty())
            std::filesystem::create_directories(assets);
        size_t index = 0, total = only.empty() ? catalogue.size() : 1;
        for (const auto& sound : catalogue)
        {
            if (!only.empty() && sound.name != only)
                continue;
            // This path also feeds the progress line: with both folders given, the line names the
            // .wav and not the descriptor.
            const auto file = out.empty() ? assets / (sound.name + ".json") : out / (sound.name + ".wav");
            // With --assets alone, make is never called, so descriptors are written without
            // synthesising audio.
            if (!out.empty())
            {
                std::vector<float> samples = sound.make();
                // Counts values, not frames: 0.5 s of stereo is 22050 * 2 = 44100. A mismatch
                // stops the run before this clip is written, so the length shown by --list agrees
                // with the file.
                const size_t expected = static_cast<size_t>(SoundGen::Frames(sound.seconds)) * sound.channels;
                if (samples.size() != expected)
                    return Fail("clip " + sound.name + " came out with " + std::to_string(samples.size()) +
                                " samples instead of " + std::to_string(expected));
                SoundGen::WriteWav(file, samples, sound.channels, SoundGen::RATE);
            }
            if (!assets.empty())
            {
                std::ofstream descriptor(assets / (sound.name + ".json"), std::ios::trunc);
                descriptor << "{\"type\": \"AudioClip\", \"m_Sound\": \"" << sound.name << "\"}\n";
                // A failed open leaves the stream in a failed state and the output above does
                // nothing, so this one test covers opening too.
                if (!descriptor)
                    return Fail("cannot write " + (assets / (sound.name + ".json")).string());
            }
            // Counts only clips that were handled, since skipped ones continue earlier; with
            // --only the line reads 1/1.
            ++index;
            if (!quiet)
                std::printf("[soundgen] %2zu/%zu %s (%.2f s)\n", index, total, file.string().c_str(),
                            sound.seconds);
        }
    }
    catch (const std::exception& e)
    {
        // Exceptions from creating folders, synthesis or WriteWav all end here and become an
        // ordinary error message and exit status.
        return Fail(std::string("failed: ") + e.what() + "; check that the folder is writable");
    }
    return 0;
}
