/*
 * Runs the network fuzz entry point as an ordinary test: the stored inputs go first, then 3000
 * mutated ones, and the harness server must still report that it is running afterwards.
 */
#include "../../../fuzz/common/FuzzSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
bool NetFuzzHarnessServerRunning();

// The fuzz target over its corpus and over deterministic mutations of it.
TEST(NetFuzzCorpus, DecoderSurvivesTheCorpusAndItsMutations)
{
    std::vector<Engine::Fuzz::Input> corpus = Engine::Fuzz::LoadCorpus(VOSTREL_NET_FUZZ_CORPUS);
    ASSERT_GE(corpus.size(), 5u);
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    // The fixed seed makes a failing run repeatable.
    std::mt19937 rng(1234);
    for (int i = 0; i < 3000; ++i)
    {
        Engine::Fuzz::Input input = Engine::Fuzz::Mutate(corpus, rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    EXPECT_TRUE(NetFuzzHarnessServerRunning());
}
