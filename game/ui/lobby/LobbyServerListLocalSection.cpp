/*
 * Lists the games found on the local network and joins them, or a typed address. While enabled,
 * Update starts the browser, retrying after a failure, polls it and rebuilds the rows when their
 * signature differs from the one last shown. A row's button leads to JoinFound, which picks the
 * row's matchmaking join or JoinDirect; JoinByAddress parses the field and goes to JoinDirect as
 * well. JoinDirect ends the current network session, connects, and hands over to LobbyServerEntry
 * to open the lobby.
 */
#include "ui/lobby/LobbyServerListLocalSection.h"

#include "core/Errors.h"
#include "core/Format.h"
#include "core/Log.h"
#include "networking/LanDiscovery.h"
#include "networking/NetworkManager.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Image.h"
#include "ui/MainMenuUI.h"
#include "ui/UIEvent.h"
#include "ui/lobby/LobbyServerEntry.h"
#include "ui/lobby/LobbyServerList.h"
#include "ui/lobby/MenuPopup.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyServerListLocalSection, "LobbyServerListLocalSection");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyServerListLocalSection, JoinByAddress);

namespace Vostrel::UI
{
using Networking::NetworkManager;

namespace
{
// Used when the typed address has no port.
constexpr int kDefaultGamePort = 7777;
// Wait after a failed browser start, so that Update doesn't try again and log a warning every
// frame.
constexpr float kRetrySeconds = 5;

} // namespace

void LobbyServerListLocalSection::Reflect(Engine::Fields<LobbyServerListLocalSection>& f)
{
    f.Field("m_LocalListRect", &LobbyServerListLocalSection::m_LocalListRect)
        .Field("m_LocalEntryTemplate", &LobbyServerListLocalSection::m_LocalEntryTemplate)
        .Field("m_NoLocalServerFound", &LobbyServerListLocalSection::m_NoLocalServerFound)
        .Field("m_AddressInput", &LobbyServerListLocalSection::m_AddressInput)
        .Field("m_QueryInterval", &LobbyServerListLocalSection::m_QueryInterval)
        .Field("m_Expiry", &LobbyServerListLocalSection::m_Expiry);
}

std::optional<std::pair<std::string, int>> LobbyServerListLocalSection::ParseAddress(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const size_t colon = trimmed.find(':');
    // Without a colon the count is npos, so the whole text is the host.
    const std::string host = trimmed.substr(0, colon);
    // A host name or a dotted address; nothing else reaches the resolver.
    auto hostChar = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; };
    // 253 characters is the longest a DNS name can be in text form.
    if (host.empty() || host.size() > 253 || !std::all_of(host.begin(), host.end(), hostChar))
        return std::nullopt;
    if (colon == std::string::npos)
        return std::make_pair(host, kDefaultGamePort);
    const std::string port = trimmed.substr(colon + 1);
    // At most five digits keep stoi within range: 99999 still fits an int and is then refused by
    // the port limit.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int number = std::stoi(port);
    if (number < 1 || number > 65535)
        return std::nullopt;
    return std::make_pair(host, number);
}

void LobbyServerListLocalSection::OnEnable()
{
    m_Shown = "-";
    // Lets the first Update start the browser without waiting out an earlier failure.
    m_NextStartAttempt = 0;
    // Copied before the browser starts, which Update does later; OnEnable itself starts nothing.
    m_Browser.m_QueryInterval = m_QueryInterval;
    m_Browser.m_Expiry = m_Expiry;
    ShowRows();
}

void LobbyServerListLocalSection::OnDisable()
{
    m_Browser.Stop();
}

void LobbyServerListLocalSection::Update()
{
    // Poll and the retry wait share this clock, so m_NextStartAttempt must be set from it too.
    const double now = Engine::Time::unscaledTime();
    if (!m_Browser.running())
    {
        if (now < m_NextStartAttempt)
            return;
        try
        {
            m_Browser.Start(Networking::LanDiscovery::Config());
        }
        catch (const std::runtime_error& e)
        {
            Engine::Log::Warning(std::string("[net] cannot look for games on this network: ") + e.what());
            // A failure at 20 s puts the next attempt at 25 s.
            m_NextStartAttempt = now + kRetrySeconds;
            return;
        }
    }
    m_Browser.Poll(now);
    if (Signature() != m_Shown)
        ShowRows();
}

std::string LobbyServerListLocalSection::Signature() const
{
    std::string s;
    for (const Engine::Net::Lan::FoundSession& f : m_Browser.sessions())
        s += Engine::Format("{0}:{1}:{2}:{3}/{4}|{5}\n", f.address, f.info.gamePort, f.info.name,
                            f.info.players, f.info.maxPlayers, f.info.map);
    return s;
}

void LobbyServerListLocalSection::ShowRows()
{
    // Recorded before the early returns below, so a missing list or template doesn't cause a
    // rebuild on every Update.
    m_Shown = Signature();
    const std::vector<Engine::Net::Lan::FoundSession>& sessions = m_Browser.sessions();
    if (m_NoLocalServerFound)
        m_NoLocalServerFound->SetActive(sessions.empty());
    if (!m_LocalListRect)
        return;
    Engine::Transform& parent = m_LocalListRect->transform();
    for (int i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i).gameObject().GetComponent<LobbyServerEntry>())
            world().Destroy(parent.GetChild(i).gameObject());
    if (!m_LocalEntryTemplate)
        return;
    for (size_t i = 0; i < sessions.size(); ++i)
    {
        // A copy, because the listener keeps it after later polls have changed the browser's list.
        const Engine::Net::Lan::FoundSession session = sessions[i];
        Engine::GameObject& row = world().Instantiate(*m_LocalEntryTemplate, &parent);
        row.SetActive(true);
        LobbyServerEntry* entry = row.GetComponent<LobbyServerEntry>();
        if (!entry)
            continue;
        // Names come from any device on the network: shown as typed, never as markup.
        auto [mode, name] = LobbyServerEntry::SplitMatchName(session.info.name);
        if (entry->m_ServerInfoText)
        {
            entry->m_ServerInfoText->m_RichText = false;
            entry->m_ServerInfoText->SetText(name);
        }
        if (entry->m_ModeText)
        {
            entry->m_ModeText->m_RichText = false;
            // A name without a mode part falls back on the mode the host announced.
            entry->m_ModeText->SetText(mode.empty() ? session.info.mode : mode);
        }
        if (entry->m_SlotInfo)
            entry->m_SlotInfo->SetText(
                Engine::Format("{0}/{1}", session.info.players, session.info.maxPlayers));
        if (entry->m_JoinButton)
        {
            entry->m_JoinButton->onClick.RemoveAllListeners();
            Engine::Ref<LobbyServerListLocalSection> self(this);
            // The row can be gone by the time of the press; Get then gives null and JoinFound
            // joins directly.
            Engine::Ref<LobbyServerEntry> rowEntry(entry);
            entry->m_JoinButton->onClick.AddListener(
                [self, rowEntry, session]
                {
                    if (self)
                        self->JoinFound(session, rowEntry.Get());
                });
            entry->m_JoinButton->SetInteractable(session.info.players < session.info.maxPlayers);
        }
        if (auto* background = row.GetComponent<Engine::UI::Image>())
            background->SetColor(i % 2 == 0 ? LobbyServerList::s_OddServerColor
                                            : LobbyServerList::s_EvenServerColor);
    }
}

void LobbyServerListLocalSection::JoinByAddress()
{
    const std::string typed = m_AddressInput ? m_AddressInput->text() : std::string();
    const std::optional<std::pair<std::string, int>> address = ParseAddress(typed);
    if (!address)
    {
        MenuPopup::Show(world(), BAD_ADDRESS_TEXT, true);
        return;
    }
    JoinDirect(address->first, address->second);
}

void LobbyServerListLocalSection::JoinFound(const Engine::Net::Lan::FoundSession& session,
                                            LobbyServerEntry* row)
{
    NetworkManager* net = NetworkManager::s_Instance();
    if (!net)
        return;
    // A matchmade host hands out its seats through the service, while the service answers.
    if (row && session.info.networkId != 0 && net->matchMaker() &&
        net->state() == Networking::NetworkState::Pregame)
    {
        row->JoinMatch(session.info.networkId);
        return;
    }
    // Reached too when the service isn't being browsed or no row was passed, even for a matchmade
    // host.
    JoinDirect(session.address, session.info.gamePort);
}

void LobbyServerListLocalSection::JoinDirect(const std::string& address, int port)
{
    NetworkManager* net = NetworkManager::s_Instance();
    if (!net)
        return;
    Engine::Log::Debug(Engine::Format("[ui] joining the direct game at {0}:{1}", address, port));
    // Browsing the service is not needed for a direct game: it ends first.
    net->Disconnect();
    // Shown before connecting, so that the failure message below replaces it.
    MenuPopup::ShowConnecting(world(), true);
    try
    {
        net->JoinDirectGame(address, port);
    }
    catch (const std::runtime_error& e)
    {
        // The cause goes to the log; the player gets the fixed text.
        Engine::Log::Warning(Engine::Format("[ui] {0}", e.what()));
        MenuPopup::Show(world(), JOIN_FAILED_TEXT, true);
        net->StartMatchingmakingClient(); // back to browsing
        return;
    }
    // "Connecting..." (which can cancel) stays until the host has sent the game's details.
    LobbyServerEntry::OpenLobbyWhenDetailsArrive(world(), Engine::Ref<NetworkManager>(net));
}
} // namespace Vostrel::UI
