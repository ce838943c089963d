#pragma once
// Plays one tank's respawn sequence on one device: optional leaderboard, hidden
// repositioning, reappearance; then destroys itself.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/Transform.h"

#include <functional>
#include <string>

namespace Vostrel
{
class GameManager;
namespace TankControllers
{
class TankManager;
}

class RespawningTank : public Engine::Behaviour
{
public:
    float m_ShowLeaderboardDelay = 1;
    float m_SpawnDelay = 3.5f;
    float m_SpawnReactivateDelay = 0.5f;
    float m_PrespawnDelay = 2;
    std::string m_DiedMessage = "YOU DIED!";

    static void Reflect(Engine::Fields<RespawningTank>& f);

    void StartRespawnCycle(TankControllers::TankManager& tank, GameManager& gameManager, bool showLeaderboard,
                           Engine::Transform* spawnPoint);
    bool isTiming() const { return m_IsTiming; }
    float countDownTimer() const { return m_CountDownTimer; }

    void Update() override;

private:
    // Refused once everyone bailed, so running sequences freeze at the bail-out.
    void SetTimer(float seconds, std::function<void()> finished);
    bool EveryoneBailed() const;
    void ShowLeaderboardStep();
    void RepositionStep();
    void ReactivateStep();

    bool m_IsTiming = false;
    float m_CountDownTimer = 0;
    std::function<void()> m_FinishedTimerEvent;
    Engine::Ref<TankControllers::TankManager> m_Tank;
    Engine::Ref<GameManager> m_GameManager;
    Engine::Ref<Engine::Transform> m_SpawnPoint;
};
} // namespace Vostrel
