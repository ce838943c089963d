/*
 * Gathers the lobby rows under one content object and moves the game on once the players are
 * ready. Start subscribes to the network manager: joins and leaves are just logged, while
 * serverPlayersReadied leads to ProgressToGameScene. The rows come in separately, when
 * LobbyPlayer::Init calls AddPlayer.
 */
#include "ui/lobby/LobbyPlayerList.h"

#include "core/Format.h"
#include "core/Log.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/lobby/LobbyPlayer.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyPlayerList, "LobbyPlayerList");

namespace Vostrel::UI
{
void LobbyPlayerList::Start()
{
    m_NetManager = Networking::NetworkManager::s_Instance();
    // Without a manager no handler is added, and OnDestroy skips the removal on the same test.
    if (!m_NetManager)
        return;
    m_Joined = m_NetManager->playerJoined.Add(
        [](Networking::NetworkPlayer& player)
        { Engine::Log::Debug(Engine::Format("Player joined {0}", player.gameObject().name())); });
    m_Left = m_NetManager->playerLeft.Add(
        [](Networking::NetworkPlayer& player)
        { Engine::Log::Debug(Engine::Format("Player left {0}", player.gameObject().name())); });
    m_Readied = m_NetManager->serverPlayersReadied.Add(
        [this]
        {
            if (m_NetManager)
                m_NetManager->ProgressToGameScene();
        });
}

void LobbyPlayerList::OnDestroy()
{
    if (!m_NetManager)
        return;
    m_NetManager->playerJoined.Remove(m_Joined);
    m_NetManager->playerLeft.Remove(m_Left);
    // This handler captures the list itself, so it must not outlive it.
    m_NetManager->serverPlayersReadied.Remove(m_Readied);
}

void LobbyPlayerList::AddPlayer(LobbyPlayer& player)
{
    Engine::Log::Debug("Add player to list");
    // With no content object set, the row stays under its present parent.
    if (m_PlayerListContentTransform)
        player.transform().SetParent(&m_PlayerListContentTransform->transform(), false);
}

void LobbyPlayerList::DisplayDirectServerWarning(bool enabled)
{
    if (m_WarningDirectPlayServer)
        m_WarningDirectPlayServer->SetActive(enabled);
}
} // namespace Vostrel::UI
