#pragma once
#include "physics/Collider.h"

namespace Engine
{
// A box of m_Size around the collider's centre.
class BoxCollider : public Collider
{
public:
    const glm::vec3& size() const { return m_Size; }
    void SetSize(const glm::vec3& size);
    ColliderShape shape() const override;

    static void Reflect(Fields<BoxCollider>& f);

private:
    glm::vec3 m_Size{1.0f};
};
} // namespace Engine
