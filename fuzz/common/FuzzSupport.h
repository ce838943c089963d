#pragma once
// Shared by the fuzz targets: loading a corpus, deterministic mutations for the corpus
// tests, and the replay tool's main for builds without libFuzzer.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Every target's entry point.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Engine::Fuzz
{
using Input = std::vector<uint8_t>;

inline Input ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file of a folder, or the file itself.
inline std::vector<Input> LoadCorpus(const std::filesystem::path& path)
{
    std::vector<Input> corpus;
    if (std::filesystem::is_directory(path))
    {
        for (const auto& e : std::filesystem::directory_iterator(path))
            if (e.is_regular_file())
                corpus.push_back(ReadFile(e.path()));
    }
    else
        corpus.push_back(ReadFile(path));
    return corpus;
}

// One to four random edits: overwrite a byte, cut the tail, insert a byte, or splice another input on.
inline Input Mutate(const std::vector<Input>& corpus, std::mt19937& rng)
{
    Input input = corpus[rng() % corpus.size()];
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e)
    {
        switch (rng() % 4)
        {
        case 0:
            if (!input.empty())
                input[rng() % input.size()] = static_cast<uint8_t>(rng());
            break;
        case 1:
            if (!input.empty())
                input.resize(rng() % input.size());
            break;
        case 2:
            input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : rng() % input.size()),
                         static_cast<uint8_t>(rng()));
            break;
        default:
        {
            const Input& other = corpus[rng() % corpus.size()];
            input.insert(input.end(), other.begin() + (other.empty() ? 0 : 1), other.end());
        }
        }
    }
    return input;
}

// The replay tool: feeds each file (or every file of each folder) to the entry point; then
// `report`, when given, prints what the inputs did and answers the exit code.
inline int ReplayMain(int argc, char** argv, const char* tool, const char* what,
                      const std::function<int()>& report = {})
{
    if (argc < 2 || std::string(argv[1]) == "--help")
    {
        std::cout << "usage: " << tool << " FILE_OR_FOLDER...\n" << what << "\n";
        return argc < 2 ? 1 : 0;
    }
    size_t count = 0;
    for (int i = 1; i < argc; ++i)
        for (const Input& input : LoadCorpus(argv[i]))
        {
            LLVMFuzzerTestOneInput(input.data(), input.size());
            if (++count % 100 == 0)
                std::cout << "replayed " << count << " inputs\n";
        }
    std::cout << "replayed " << count << " inputs\n";
    return report ? report() : 0;
}
} // namespace Engine::Fuzz
