#include "scene/ObjectPool.h"
#include "scene/World.h"
#include "support/WorldFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using Engine::ObjectPool;

namespace
{
struct Block
{
    unsigned char* data;
    std::size_t size;
};

Block Fill(std::size_t size, unsigned char value)
{
    auto* data = static_cast<unsigned char*>(ObjectPool::Allocate(size));
    std::memset(data, value, size);
    return {data, size};
}

bool Holds(const Block& b, unsigned char value)
{
    return std::all_of(b.data, b.data + b.size, [value](unsigned char c) { return c == value; });
}
} // namespace

// Blocks of every size, pooled or not, are aligned like the general allocator's and never share a
// byte: each one written in full keeps its neighbours' contents.
TEST(ObjectPool, BlocksOfEverySizeAreAlignedAndApart)
{
    std::vector<Block> blocks;
    for (std::size_t size : {1u, 8u, 16u, 17u, 80u, 152u, 160u, 500u, 1024u, 1025u, 4096u})
        for (int copy = 0; copy < 3; ++copy)
            blocks.push_back(Fill(size, static_cast<unsigned char>(blocks.size() + 1)));
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        SCOPED_TRACE(blocks[i].size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i].data) % 16, 0u);
        EXPECT_TRUE(Holds(blocks[i], static_cast<unsigned char>(i + 1)));
    }
    for (const Block& b : blocks)
        ObjectPool::Release(b.data, b.size);
}

TEST(ObjectPool, AFreedBlockServesTheNextOfItsSize)
{
    if (!ObjectPool::pooling())
        GTEST_SKIP() << "sanitizer build: blocks come from the general allocator";
    void* first = ObjectPool::Allocate(152);
    ObjectPool::Release(first, 152);
    EXPECT_EQ(ObjectPool::Allocate(160), first) << "152 and 160 bytes share a size";
    void* other = ObjectPool::Allocate(80);
    EXPECT_NE(other, first);
    ObjectPool::Release(other, 80);
    ObjectPool::Release(first, 160);
}

// A block made on one thread may be freed on another; both threads go on making blocks that do
// not overlap what the other holds.
TEST(ObjectPool, BlocksFreedOnAnotherThreadAreReusedSafely)
{
    std::vector<Block> made;
    for (int i = 0; i < 500; ++i)
        made.push_back(Fill(96, 0x11));
    std::vector<Block> kept;
    std::thread other(
        [&]
        {
            for (const Block& b : made)
                ObjectPool::Release(b.data, b.size);
            for (int i = 0; i < 500; ++i)
                kept.push_back(Fill(96, 0x22));
        });
    other.join();
    std::vector<Block> mine;
    for (int i = 0; i < 500; ++i)
        mine.push_back(Fill(96, 0x33));
    for (const Block& b : kept)
        EXPECT_TRUE(Holds(b, 0x22));
    for (const Block& b : mine)
        ObjectPool::Release(b.data, b.size);
    for (const Block& b : kept)
        ObjectPool::Release(b.data, b.size);
}

namespace
{
class Wide : public Engine::Object
{
public:
    alignas(64) unsigned char bytes[64] = {};
};
} // namespace

class ObjectPoolWorld : public Engine::Testing::WorldFixture
{
};

// Scene objects come and go through Object's own new and delete, which get the size of the most
// derived type; rounds of making and destroying reuse the blocks, and an over-aligned type keeps
// its alignment.
TEST_F(ObjectPoolWorld, ObjectsOfEveryTypeComeAndGoThroughIt)
{
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::unique_ptr<Wide>> wide;
        for (int i = 0; i < 50; ++i)
        {
            wide.push_back(std::make_unique<Wide>());
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.back().get()) % 64, 0u);
        }
        for (int i = 0; i < 50; ++i)
            world().CreateGameObject("o", i % 2 ? nullptr : &world().CreateGameObject("p").transform());
        for (Engine::GameObject* root : world().RootObjects())
            world().Destroy(*root);
        RunFrames(1);
        EXPECT_TRUE(world().RootObjects().empty());
    }
}
