#pragma once
// A host (server plus its local client, one process, ENet server on 127.0.0.1) on the game's
// own content, driven through the menu scene into an arena. Several players share the host's
// connection as local players, so one world can play a whole match with a fixed clock.
//
//   HostMatch host;
//   host.StartLobby({"Ann", "Bea"}, "ffa");
//   host.StartMatch("Dunes");
//   host.Kill(host.Tank(1), host.Tank(0));
//
// The profile lives in a temporary data directory of the host's own, or in the one given.
#include "core/Log.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vostrel
{
class GameManager;
class GameSettings;
namespace Networking
{
class NetworkManager;
class NetworkPlayer;
} // namespace Networking
namespace TankControllers
{
class TankManager;
}
namespace Rules
{
class RulesProcessor;
}
} // namespace Vostrel

namespace VostrelTest
{
class HostMatch
{
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    HostMatch();
    // `beforeMenu` runs on the new world before the menu scene loads (a drawing device, say).
    explicit HostMatch(const std::filesystem::path& dataDirectory,
                       const std::function<void(Engine::World&)>& beforeMenu = nullptr);
    ~HostMatch();

    Engine::World& world() { return *m_World; }
    Vostrel::Networking::NetworkManager& net();
    Vostrel::GameSettings& settings();
    // The mode template's rules (change its limits before the match starts).
    Vostrel::Rules::RulesProcessor& modeTemplate();

    // Menu scene, a direct host with one local player per name, the mode chosen by id.
    void StartLobby(const std::vector<std::string>& names, const std::string& modeId);
    // Into the arena; returns once every tank exists on the host.
    void StartMatch(const std::string& sceneName);
    // A mission's briefing: waits for it and clicks its START (false, with the step's failure
    // reported, when there is none to press).
    bool PressBriefingStart();
    // Runs frames until the predicate holds (false after `seconds` of game time).
    bool RunUntil(const std::function<bool()>& predicate, float seconds = 10.0f);
    void RunFrames(int frames) { m_World->RunFrames(frames, kFrame); }
    void RunFor(float seconds) { m_World->RunFor(seconds, kFrame); }

    std::vector<Vostrel::Networking::NetworkPlayer*> Players();
    Vostrel::Networking::NetworkPlayer& Player(int id);
    Vostrel::TankControllers::TankManager& Tank(int playerNumber);
    Vostrel::GameManager& Match();
    // The host-side damage path: `killer` (or -1 for nobody) destroys `victim` at once.
    void Kill(int killerNumber, Vostrel::TankControllers::TankManager& victim);

private:
    Engine::Testing::TempDir m_DataRoot;
    std::unique_ptr<Engine::World> m_World;
    std::unique_ptr<Engine::World::Scope> m_Scope;
};
} // namespace VostrelTest
