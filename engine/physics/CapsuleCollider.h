#pragma once
#include "physics/Collider.h"

namespace Engine
{
// A capsule along m_Direction (0 x, 1 y, 2 z); m_Height includes both caps.
class CapsuleCollider : public Collider
{
public:
    float radius() const { return m_Radius; }
    void SetRadius(float radius);
    float height() const { return m_Height; }
    void SetHeight(float height);
    int direction() const { return m_Direction; }
    void SetDirection(int direction); // ArgumentError outside 0..2
    ColliderShape shape() const override;

    static void Reflect(Fields<CapsuleCollider>& f);

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_Direction = 1;
};
} // namespace Engine
