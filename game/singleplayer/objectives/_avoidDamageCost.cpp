/*
 * Marks the objective achieved at once, then listens to the health of the player's tank and fails
 * it when the ratio falls too low. The tank may not exist yet at Awake, so Update keeps calling
 * LazySetup until the subscription is made.
 */
#include "singleplayer/objectives/_avoidDamageCost.h"

#include "core/Format.h"
#include "scene/ComponentRegistry.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Vostrel::Rules::SinglePlayer::Objectives::_avoidDamageCost, "_avoidDamageCost");

namespace Vostrel::Rules::SinglePlayer::Objectives
{
std::string _avoidDamageCost::objectiveDescription() const
{
    if (m_HealthRatio == 1.0f)
        return "Avoid tank damage costs";
    // The default rounding mode sends halves to the even neighbour.
    int percent = static_cast<int>(std::nearbyint(m_HealthRatio * 100.0f));
    // Thus 0.125 gives 12.5 and shows 12, while 0.375 gives 37.5 and shows 38.
    return Engine::Format("Avoid {0}% damage to the tank", percent);
}

void _avoidDamageCost::Awake()
{
    TrySetNewlyUnlocked();
    LazySetup();
}

void _avoidDamageCost::Update()
{
    if (!m_HasSetupCallback)
        LazySetup();
}

void _avoidDamageCost::LazySetup()
{
    if (m_HasSetupCallback || !m_RulesProcessor)
        return;
    TankManager* tank = m_RulesProcessor->playerTank();
    if (!tank || !tank->health())
        return;
    m_PlayerHealth = tank->health();
    // From here on LazySetup returns early, which prevents a second subscription.
    m_HasSetupCallback = true;
    m_HealthHandler = m_PlayerHealth->healthChanged.Add([this](float ratio) { PlayerHealthChanged(ratio); });
}

// The handler captures this, so it must not outlive the objective.
void _avoidDamageCost::OnDestroy()
{
    // The tank may be gone before the objective (the match destroys tanks as it ends).
    if (m_PlayerHealth)
        m_PlayerHealth->healthChanged.Remove(m_HealthHandler);
}

void _avoidDamageCost::PlayerHealthChanged(float ratio)
{
    // Strictly below: with 0.5, a ratio of exactly 0.5 still holds and 0.49 fails.
    if (ratio < m_HealthRatio)
        Failed();
}
} // namespace Vostrel::Rules::SinglePlayer::Objectives
