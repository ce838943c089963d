#pragma once
// The server list's local section: matches hosts on this network tell of (local-network
// discovery, refreshed while the list shows, working whether or not the matchmaking service
// answers), and an address field that joins a direct game.
#include "core/Fields.h"
#include "net/LanBrowser.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/InputField.h"

#include <optional>
#include <string>
#include <utility>

namespace Vostrel::Networking
{
class NetworkManager;
}

namespace Vostrel::UI
{
class LobbyServerEntry;

class LobbyServerListLocalSection : public Engine::Behaviour
{
public:
    static inline const std::string BAD_ADDRESS_TEXT =
        "Type the host's address, such as 192.168.1.20 or 192.168.1.20:7777.";
    static inline const std::string JOIN_FAILED_TEXT = "Failed to join game.";

    Engine::Ref<Engine::GameObject> m_LocalListRect;
    Engine::Ref<Engine::GameObject> m_LocalEntryTemplate; // root carries a LobbyServerEntry
    Engine::Ref<Engine::GameObject> m_NoLocalServerFound;
    Engine::Ref<Engine::UI::InputField> m_AddressInput;
    // Seconds between discovery queries, and without an answer before a match is dropped.
    float m_QueryInterval = 1.0f;
    float m_Expiry = 3.5f;

    static void Reflect(Engine::Fields<LobbyServerListLocalSection>& f);

    // "host" or "host:port" (a name or dotted address; port 1 to 65535, default the game's).
    static std::optional<std::pair<std::string, int>> ParseAddress(const std::string& text);

    // The address field's join button.
    void JoinByAddress();
    // Joins what a host on this network told of: directly, or through the service (by its
    // row) for a matchmade host while the service is browsed.
    void JoinFound(const Engine::Net::Lan::FoundSession& session, LobbyServerEntry* row = nullptr);
    const std::vector<Engine::Net::Lan::FoundSession>& found() const { return m_Browser.sessions(); }
    bool browsing() const { return m_Browser.running(); }

    void Update() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void JoinDirect(const std::string& address, int port);
    void ShowRows();
    std::string Signature() const;

    Engine::Net::Lan::LanBrowser m_Browser;
    double m_NextStartAttempt = 0;
    std::string m_Shown; // what the rows show, to rebuild them only on a change
};
} // namespace Vostrel::UI
