#pragma once
// Something to blow up in tests: takes every hit an explosion deals and remembers it.
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "tank/IDamageObject.h"

#include <string>
#include <vector>

namespace Vostrel::Testing
{
class DamageTarget : public Engine::Behaviour, public TankControllers::IDamageObject
{
public:
    struct Hit
    {
        int owner;
        std::string explosionId;
        float amount;
    };

    float health = 100;
    std::vector<Hit> hits;

    bool isAlive() const override { return health > 0; }
    glm::vec3 GetPosition() const override { return transform().position(); }
    void SetDamagedBy(int playerNumber, const std::string& explosionId) override
    {
        m_PendingOwner = playerNumber;
        m_PendingId = explosionId;
        m_Pending = true;
    }
    void Damage(float amount) override
    {
        // The explosion names its owner first; a hit without one is a fault.
        hits.push_back({m_Pending ? m_PendingOwner : -12345, m_PendingId, amount});
        m_Pending = false;
        health -= amount;
    }
    float total() const
    {
        float sum = 0;
        for (const Hit& h : hits)
            sum += h.amount;
        return sum;
    }

private:
    int m_PendingOwner = 0;
    std::string m_PendingId;
    bool m_Pending = false;
};
} // namespace Vostrel::Testing
