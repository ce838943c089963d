#pragma once
// Base of everything a Ref can point at: game objects, components and data assets.
#include <cstdint>
#include <memory>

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
