#pragma once
// Straight into a fight: from the menu scene, hosts a free-for-all on one arena for the local
// player (keyboard and mouse) and three computer-driven tanks, and starts a rematch whenever
// the match returns to the menu. Escape quits.
#include "scene/WorldSystem.h"

#include <string>

namespace Vostrel
{
class ArenaQuickPlay : public Engine::WorldSystem
{
public:
    static constexpr int PLAYER_COUNT = 4;

    // False (nothing installed) when no map of the game's map list plays in that scene.
    // With autopilot the player's tank fights on its own too (scripted pictures, demos).
    static bool Install(Engine::World& world, const std::string& arenaScene, bool autopilot = false);

    ArenaQuickPlay(std::string arenaScene, bool autopilot)
        : m_ArenaScene(std::move(arenaScene)), m_Autopilot(autopilot)
    {
    }
    void OnLateFrame(Engine::World& world) override;

    enum class Step
    {
        HostGame,
        WaitForPlayers,
        WaitForTanks,
        Fighting,
    };
    Step step() const { return m_Step; }

private:
    void HostGame(Engine::World& world);
    bool PlayersReady() const;
    bool TanksArrived() const;
    void HandTanksToBots();

    std::string m_ArenaScene;
    bool m_Autopilot = false;
    Step m_Step = Step::HostGame;
};
} // namespace Vostrel
