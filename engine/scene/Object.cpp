#include "scene/Object.h"

#include <atomic>

namespace Engine
{
namespace
{
std::atomic<uint64_t> s_NextInstanceId{0};
}

Object::Object() : m_Life(std::make_shared<LifeToken>()), m_InstanceId(++s_NextInstanceId) {}

Object::Object(std::shared_ptr<LifeToken> life) : m_Life(std::move(life)), m_InstanceId(++s_NextInstanceId) {}

// Refs that outlive the object see it as destroyed.
Object::~Object()
{
    m_Life->alive = false;
}
} // namespace Engine
