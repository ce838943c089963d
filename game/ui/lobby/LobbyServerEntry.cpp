/*
 * Fills one row of the match list from a match snapshot and turns a press on its join button into
 * a matchmaking join. Populate wires the button to JoinMatch, which shows the connecting popup and
 * asks the network manager to join; the answer goes to the static OnJoined and, on success, to a
 * one-shot wait for the game mode update that opens the lobby panel. From the join request on, the
 * steps carry the world and manager themselves, so they don't need the row.
 */
#include "ui/lobby/LobbyServerEntry.h"

#include "core/Format.h"
#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Image.h"
#include "ui/MainMenuUI.h"
#include "ui/lobby/MenuPopup.h"

#include <algorithm>
#include <vector>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyServerEntry, "LobbyServerEntry");

namespace Vostrel::UI
{
void LobbyServerEntry::Reflect(Engine::Fields<LobbyServerEntry>& f)
{
    f.Field("m_ServerInfoText", &LobbyServerEntry::m_ServerInfoText)
        .Field("m_ModeText", &LobbyServerEntry::m_ModeText)
        .Field("m_SlotInfo", &LobbyServerEntry::m_SlotInfo)
        .Field("m_JoinButton", &LobbyServerEntry::m_JoinButton);
}

void LobbyServerEntry::OnEnable()
{
    if (!m_NetManager)
        m_NetManager = Networking::NetworkManager::s_Instance();
}

// "|Duel| My Game" gives the pieces "Duel" and " My Game", so the result is ("Duel", "MyGame").
// Empty pieces are skipped and pieces after the second are dropped. "|Duel|" has one piece, so it
// comes back whole, bars included.
std::pair<std::string, std::string> LobbyServerEntry::SplitMatchName(const std::string& listedName)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= listedName.size())
    {
        // Without a further bar find gives npos, which min turns into the text's length; start
        // then passes the end and the loop stops.
        const size_t bar = std::min(listedName.find('|', start), listedName.size());
        if (bar > start)
            pieces.push_back(listedName.substr(start, bar - start));
        start = bar + 1;
    }
    auto withoutSpaces = [](std::string text)
    {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    if (pieces.size() < 2)
        return {"", withoutSpaces(listedName)};
    return {pieces[0], withoutSpaces(pieces[1])};
}

void LobbyServerEntry::Populate(const Engine::Matchmaking::MatchInfoSnapshot& match,
                                const Engine::Color& colour)
{
    const auto [mode, name] = SplitMatchName(match.name);
    // Names come from any client of the service: shown as typed, never as markup.
    if (m_ServerInfoText)
    {
        m_ServerInfoText->m_RichText = false;
        m_ServerInfoText->SetText(name);
    }
    if (m_ModeText)
    {
        m_ModeText->m_RichText = false;
        m_ModeText->SetText(mode);
    }
    if (m_SlotInfo)
        m_SlotInfo->SetText(Engine::Format("{0}/{1}", match.currentSize, match.maxSize));
    if (m_JoinButton)
    {
        // Filling a row again must not leave a listener that joins the earlier match.
        m_JoinButton->onClick.RemoveAllListeners();
        const uint64_t networkId = match.networkId;
        Engine::Ref<LobbyServerEntry> self(this);
        m_JoinButton->onClick.AddListener(
            [self, networkId]
            {
                if (self)
                    self->JoinMatch(networkId);
            });
        m_JoinButton->SetInteractable(match.currentSize < match.maxSize);
    }
    if (auto* background = GetComponent<Engine::UI::Image>())
        background->SetColor(colour);
}

void LobbyServerEntry::JoinMatch(uint64_t networkId)
{
    if (!m_NetManager)
        return;
    Engine::World& menu = world();
    // Copied out of the row, because a list refresh can destroy the row before the join is
    // answered.
    Engine::Ref<Networking::NetworkManager> net = m_NetManager;
    MenuPopup::ShowConnecting(menu, true);
    m_NetManager->JoinMatchmakingGame(networkId,
                                      [&menu, net](bool success, const Networking::NetworkManager::MatchInfo&)
                                      { OnJoined(menu, net, success); });
}

void LobbyServerEntry::OnJoined(Engine::World& menu, Engine::Ref<Networking::NetworkManager> net,
                                bool success)
{
    if (!success)
    {
        MenuPopup::Show(menu, "Failed to join game.", true);
        return;
    }
    MenuPopup::Show(menu, "Entering lobby...", false);
    OpenLobbyWhenDetailsArrive(menu, net);
}

void LobbyServerEntry::OpenLobbyWhenDetailsArrive(Engine::World& menu,
                                                  Engine::Ref<Networking::NetworkManager> net)
{
    if (!net)
        return;
    // The handler must remove itself, but its handle is known only once Add returns, so both share
    // this slot.
    auto handle = std::make_shared<Engine::EventHandle>(0);
    *handle = net->gameModeUpdated.Add(
        [&menu, net, handle]
        {
            if (net)
                net->gameModeUpdated.Remove(*handle);
            if (MainMenuUI* mainMenu = MainMenuUI::s_Instance())
                mainMenu->ShowLobbyPanelForConnection();
            else
                MenuPopup::Hide(menu);
        });
}
} // namespace Vostrel::UI
