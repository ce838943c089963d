#pragma once
// The game's sound catalogue: every clip the tool writes, with its length and form.
#include <functional>
#include <string>
#include <vector>

namespace SoundGen
{
struct SoundSpec
{
    std::string name; // file name without ".wav"
    double seconds;
    bool loops;                               // ends continue into the start without a click
    int channels;                             // 1 or 2
    std::function<std::vector<float>()> make; // interleaved, Frames(seconds) * channels values
};

const std::vector<SoundSpec>& Catalogue();
} // namespace SoundGen
