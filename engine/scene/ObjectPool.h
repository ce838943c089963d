#pragma once
// Memory for scene objects (game objects, components, assets), handed out in size classes.
//
// A frame may make or destroy thousands of objects. The general allocator merges a freed block
// with its free neighbours, and once a merged run grows large it also folds in every small block
// freed so far, so freeing a frame's objects costs more per object the more there are. Here a freed
// block goes onto its size's free list and is reused by the next object of that size: freeing is a
// push, whatever the count. Memory is taken in slabs and kept for the life of the process.
//
// Free lists are per thread; a block freed on another thread than the one that made it simply joins
// that thread's list. Under AddressSanitizer every block comes from the general allocator, so the
// sanitizer still sees each object's lifetime.
#include <cstddef>

namespace Engine
{
class ObjectPool
{
public:
    // Blocks up to this size come from the pool; larger ones from the general allocator.
    static constexpr std::size_t kLargestPooled = 1024;

    // False in sanitizer builds, where every block comes from the general allocator.
    static bool pooling();

    static void* Allocate(std::size_t size);
    // `size` is the one given to Allocate.
    static void Release(void* block, std::size_t size) noexcept;
};
} // namespace Engine
