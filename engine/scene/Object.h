#pragma once
// Base of everything a Ref can point at: game objects, components and data assets.
#include "scene/ObjectPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace Engine
{
// Shared between an object and the Refs to it; false once the object is destroyed.
struct LifeToken
{
    bool alive = true;
};

class Object
{
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects live in the pool (see ObjectPool). A virtual destructor hands delete the size of the
    // most derived type, which is the size the block was made with.
    static void* operator new(std::size_t size) { return ObjectPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { ObjectPool::Release(block, size); }
    // Over-aligned types keep to the general allocator, which honours their alignment.
    static void* operator new(std::size_t size, std::align_val_t align)
    {
        return ::operator new(size, align);
    }
    // The unsized global form: clang leaves sized deallocation off unless asked.
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept
    {
        ::operator delete(block, align);
    }

    uint64_t instanceId() const { return m_InstanceId; }
    bool isDestroyed() const { return !m_Life->alive; }
    const std::shared_ptr<LifeToken>& life() const { return m_Life; }

protected:
    friend class World;
    // Shares `life` with another object that lives and dies with this one (a Transform with its object).
    explicit Object(std::shared_ptr<LifeToken> life);
    void MarkDestroyed() { m_Life->alive = false; }

private:
    std::shared_ptr<LifeToken> m_Life;
    uint64_t m_InstanceId;
};
} // namespace Engine
