#include "../../../fuzz/common/FuzzSupport.h"

#include <gtest/gtest.h>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The record reader's fuzz target over its corpus and deterministic mutations of it; the
// target aborts when a failed read changed a record or a written record does not read back.
TEST(RecordsFuzzCorpus, ReaderKeepsRecordsWholeOverTheCorpusAndItsMutations)
{
    std::vector<Engine::Fuzz::Input> corpus = Engine::Fuzz::LoadCorpus(VOSTREL_RECORDS_FUZZ_CORPUS);
    ASSERT_GE(corpus.size(), 5u);
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    std::mt19937 rng(4321);
    for (int i = 0; i < 5000; ++i)
    {
        Engine::Fuzz::Input input = Engine::Fuzz::Mutate(corpus, rng);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}
