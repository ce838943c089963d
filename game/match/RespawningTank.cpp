/*
 * Takes one tank through its respawn as a chain of timed steps on a temporary object.
 * StartRespawnCycle enters at the leaderboard or the reposition step, and each step arms the
 * single timer that Update counts down for the next. The last step reactivates the tank and
 * destroys the object. Once everyone has bailed, no further step starts.
 */
#include "match/RespawningTank.h"

#include "core/Log.h"
#include "match/GameManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"

namespace Vostrel
{
ENGINE_REGISTER_COMPONENT(Vostrel::RespawningTank, "RespawningTank");

void RespawningTank::Reflect(Engine::Fields<RespawningTank>& f)
{
    f.Field("m_ShowLeaderboardDelay", &RespawningTank::m_ShowLeaderboardDelay)
        .Field("m_SpawnDelay", &RespawningTank::m_SpawnDelay)
        .Field("m_SpawnReactivateDelay", &RespawningTank::m_SpawnReactivateDelay)
        .Field("m_PrespawnDelay", &RespawningTank::m_PrespawnDelay)
        .Field("m_DiedMessage", &RespawningTank::m_DiedMessage);
}

void RespawningTank::StartRespawnCycle(TankControllers::TankManager& tank, GameManager& gameManager,
                                       bool showLeaderboard, Engine::Transform* spawnPoint)
{
    m_Tank = &tank;
    m_GameManager = &gameManager;
    m_SpawnPoint = spawnPoint;
    if (tank.movement())
        tank.movement()->SetAudioSourceActive(false);
    // With delays of 1 and 2 seconds, the leaderboard appears after 1 and the tank moves after 3;
    // the other branch waits only m_PrespawnDelay.
    if (showLeaderboard)
        SetTimer(m_ShowLeaderboardDelay, [this] { ShowLeaderboardStep(); });
    else
    {
        tank.Prespawn();
        SetTimer(m_PrespawnDelay, [this] { RepositionStep(); });
    }
}

bool RespawningTank::EveryoneBailed() const
{
    return m_GameManager && m_GameManager->hasEveryoneBailed();
}

// There is one timer, so a new call replaces the pending step.
void RespawningTank::SetTimer(float seconds, std::function<void()> finished)
{
    if (EveryoneBailed())
        return;
    m_CountDownTimer = seconds;
    m_FinishedTimerEvent = std::move(finished);
    m_IsTiming = true;
}

void RespawningTank::Update()
{
    if (!m_IsTiming)
        return;
    m_CountDownTimer -= Engine::Time::deltaTime();
    // Overshoot is dropped: with 0.01 s left and a 0.016 s frame, the step runs now and the next
    // delay starts in full.
    if (m_CountDownTimer > 0)
        return;
    m_IsTiming = false;
    if (m_FinishedTimerEvent && !EveryoneBailed())
    {
        // Moved out and cleared before the call, because the step itself calls SetTimer; clearing
        // afterwards would erase the step it just stored.
        auto finished = std::move(m_FinishedTimerEvent);
        m_FinishedTimerEvent = nullptr;
        finished();
    }
}

void RespawningTank::ShowLeaderboardStep()
{
    if (m_GameManager)
        m_GameManager->ShowLeaderboard(m_Tank.Get(), m_DiedMessage);
    SetTimer(m_SpawnDelay, [this] { RepositionStep(); });
}

void RespawningTank::RepositionStep()
{
    if (!m_Tank)
        return;
    // The tank's current pose is the fallback when no spawn point was given.
    glm::vec3 position = m_Tank->transform().position();
    glm::quat rotation = m_Tank->transform().rotation();
    if (m_SpawnPoint)
    {
        position = m_SpawnPoint->position();
        rotation = m_SpawnPoint->rotation();
    }
    else
        Engine::Log::Warning(
            "Could not get random empty spawn point transform - tank will respawn at death position!!!");
    m_Tank->RespawnReposition(position, rotation);
    SetTimer(m_SpawnReactivateDelay, [this] { ReactivateStep(); });
}

void RespawningTank::ReactivateStep()
{
    if (m_Tank)
    {
        m_Tank->RespawnReactivate();
        if (m_GameManager)
            m_GameManager->ClearLeaderboard(m_Tank.Get());
    }
    world().Destroy(gameObject());
}
} // namespace Vostrel
