#pragma once
#include "physics/Joint.h"

namespace Engine
{
// Pulls the two anchors together with a damped spring once their distance leaves
// [m_MinDistance, m_MaxDistance].
class SpringJoint : public Joint
{
public:
    float spring() const { return m_Spring; }
    void SetSpring(float spring) { m_Spring = spring; }
    float damper() const { return m_Damper; }
    void SetDamper(float damper) { m_Damper = damper; }
    float minDistance() const { return m_MinDistance; }
    void SetMinDistance(float d) { m_MinDistance = d; }
    float maxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float d) { m_MaxDistance = d; }

    static void Reflect(Fields<SpringJoint>& f);

private:
    float m_Spring = 10;
    float m_Damper = 0.2f;
    float m_MinDistance = 0;
    float m_MaxDistance = 0;
};
} // namespace Engine
