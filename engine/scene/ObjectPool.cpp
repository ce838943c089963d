#include "scene/ObjectPool.h"

#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VOSTREL_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOSTREL_POOL_BYPASS 1
#endif
#endif

namespace Engine
{
namespace
{
constexpr std::size_t kGranule = 16; // the general allocator's alignment; keeps every block as aligned
constexpr std::size_t kClasses = ObjectPool::kLargestPooled / kGranule;
constexpr std::size_t kSlabBytes = 256 * 1024;

struct FreeBlock
{
    FreeBlock* next;
};

// Every slab ever taken, so the memory stays reachable (and freed blocks valid to push) until the
// process ends, whatever order static and thread-local objects are destroyed in.
class SlabStore
{
public:
    static SlabStore& Instance()
    {
        // Never destroyed: objects released during static destruction still write into their slab.
        alignas(SlabStore) static std::byte storage[sizeof(SlabStore)];
        static SlabStore* store = ::new (storage) SlabStore();
        return *store;
    }

    std::byte* Take()
    {
        auto slab = std::make_unique_for_overwrite<std::byte[]>(kSlabBytes);
        std::byte* memory = slab.get();
        std::lock_guard lock(m_Mutex);
        m_Slabs.push_back(std::move(slab));
        return memory;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::unique_ptr<std::byte[]>> m_Slabs;
};

// One thread's free lists and the slab it is carving; plain pointers, so nothing runs at thread exit.
struct ThreadPool
{
    std::array<FreeBlock*, kClasses> free{};
    std::byte* slab = nullptr;
    std::size_t slabLeft = 0;
};
thread_local ThreadPool t_Pool;

std::size_t ClassOf(std::size_t size)
{
    return (size + kGranule - 1) / kGranule - 1;
}
} // namespace

bool ObjectPool::pooling()
{
#ifdef VOSTREL_POOL_BYPASS
    return false;
#else
    return true;
#endif
}

void* ObjectPool::Allocate(std::size_t size)
{
#ifdef VOSTREL_POOL_BYPASS
    return ::operator new(size);
#else
    if (size == 0 || size > kLargestPooled)
        return ::operator new(size);
    ThreadPool& pool = t_Pool;
    const std::size_t index = ClassOf(size);
    if (FreeBlock* block = pool.free[index])
    {
        pool.free[index] = block->next;
        return block;
    }
    const std::size_t bytes = (index + 1) * kGranule;
    if (pool.slabLeft < bytes)
    {
        // The tail of the old slab is too small for this size; it stays unused.
        pool.slab = SlabStore::Instance().Take();
        pool.slabLeft = kSlabBytes;
    }
    void* block = pool.slab;
    pool.slab += bytes;
    pool.slabLeft -= bytes;
    return block;
#endif
}

void ObjectPool::Release(void* block, std::size_t size) noexcept
{
#ifdef VOSTREL_POOL_BYPASS
    ::operator delete(block);
#else
    if (!block)
        return;
    if (size == 0 || size > kLargestPooled)
    {
        ::operator delete(block);
        return;
    }
    ThreadPool& pool = t_Pool;
    const std::size_t index = ClassOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[index];
    pool.free[index] = freed;
#endif
}
} // namespace Engine
