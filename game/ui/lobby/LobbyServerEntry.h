#pragma once
// One row of the match list: the match's name and mode, how full it is, and its join button.
#include "core/Color.h"
#include "core/Fields.h"
#include "matchmaking/MatchInfoSnapshot.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Text.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Vostrel::Networking
{
class NetworkManager;
}

namespace Vostrel::UI
{
class LobbyServerEntry : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_ServerInfoText;
    Engine::Ref<Engine::UI::Text> m_ModeText;
    Engine::Ref<Engine::UI::Text> m_SlotInfo;
    Engine::Ref<Engine::UI::Button> m_JoinButton;
    Engine::Ref<Networking::NetworkManager> m_NetManager;

    static void Reflect(Engine::Fields<LobbyServerEntry>& f);

    void Populate(const Engine::Matchmaking::MatchInfoSnapshot& match, const Engine::Color& colour);
    void JoinMatch(uint64_t networkId);

    // A listed name "|MODE| Name" as (mode, name with its spaces removed). Any client may list
    // any name: one that does not split into two pieces shows whole, with no mode.
    static std::pair<std::string, std::string> SplitMatchName(const std::string& listedName);
    // "Entering lobby..." gives way to the lobby panel once this device's own player has the
    // match's map and mode.
    static void OpenLobbyWhenDetailsArrive(Engine::World& menu, Engine::Ref<Networking::NetworkManager> net);

protected:
    void OnEnable() override;

private:
    static void OnJoined(Engine::World& menu, Engine::Ref<Networking::NetworkManager> net, bool success);
};
} // namespace Vostrel::UI
