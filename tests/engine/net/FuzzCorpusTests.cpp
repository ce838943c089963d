#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
bool NetFuzzHarnessServerRunning();

// The fuzz target over its corpus and over deterministic mutations of it.
TEST(NetFuzzCorpus, DecoderSurvivesTheCorpusAndItsMutations)
{
    std::vector<std::vector<uint8_t>> corpus;
    for (const auto& e : std::filesystem::directory_iterator(VOSTREL_NET_FUZZ_CORPUS))
    {
        std::ifstream in(e.path(), std::ios::binary);
        corpus.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(corpus.size(), 5u);
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    std::mt19937 rng(1234);
    for (int i = 0; i < 3000; ++i)
    {
        std::vector<uint8_t> input = corpus[rng() % corpus.size()];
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
                const auto& other = corpus[rng() % corpus.size()];
                input.insert(input.end(), other.begin() + (other.empty() ? 0 : 1), other.end());
            }
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    EXPECT_TRUE(NetFuzzHarnessServerRunning());
}
