/*
 * Ties an objective to one tank's health event. The flag, the health reference and the handle are
 * filled together by LazySetup, and OnDestroy uses the last two to unsubscribe.
 */
#pragma once
// Holds from the start; broken when the player's tank drops below a share of its health.
#include "core/Event.h"
#include "singleplayer/objectives/_Objective.h"

namespace Vostrel::TankControllers
{
class TankHealth;
}

namespace Vostrel::Rules::SinglePlayer::Objectives
{
class _avoidDamageCost : public _Objective
{
public:
    // At 1 the first loss of health breaks it.
    float m_HealthRatio = 1; // 0..1

    static void Reflect(Engine::Fields<_avoidDamageCost>& f)
    {
        f.Base<_Objective>().Field("m_HealthRatio", &_avoidDamageCost::m_HealthRatio);
    }

    std::string objectiveDescription() const override;
    std::string objectiveSummary() const override { return "Stay intact"; }

    virtual void LazySetup();
    virtual void PlayerHealthChanged(float ratio);

    void Update() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Never cleared, so a replacement tank is not picked up.
    bool m_HasSetupCallback = false;
    Engine::Ref<TankControllers::TankHealth> m_PlayerHealth;
    // Means nothing until m_HasSetupCallback is set.
    Engine::EventHandle m_HealthHandler = 0;
};
} // namespace Vostrel::Rules::SinglePlayer::Objectives
