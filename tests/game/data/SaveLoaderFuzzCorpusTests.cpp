#include "../../../fuzz/common/FuzzSupport.h"

#include <gtest/gtest.h>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The profile loader's fuzz target over its corpus and deterministic mutations of it; the target
// aborts when a failed load lost the file or changed the profile, or a loaded profile is unusable.
TEST(SaveLoaderFuzzCorpus, LoaderKeepsFilesAndProfilesWholeOverTheCorpusAndItsMutations)
{
    std::vector<Engine::Fuzz::Input> corpus = Engine::Fuzz::LoadCorpus(VOSTREL_SAVE_FUZZ_CORPUS);
    ASSERT_GE(corpus.size(), 10u);
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    std::mt19937 rng(2718);
    for (int i = 0; i < 1500; ++i)
    {
        Engine::Fuzz::Input input = Engine::Fuzz::Mutate(corpus, rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}
