#pragma once
#include "physics/Collider.h"

namespace Engine
{
// A sphere; the largest axis of the lossy scale scales its radius.
class SphereCollider : public Collider
{
public:
    float radius() const { return m_Radius; }
    void SetRadius(float radius);
    ColliderShape shape() const override;

    static void Reflect(Fields<SphereCollider>& f);

private:
    float m_Radius = 0.5f;
};
} // namespace Engine
