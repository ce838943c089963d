/*
 * Copies the map and mode of the game settings into the lobby's texts, preview and switched
 * objects. Start subscribes to both change events and then draws the current values once, so a
 * lobby opened after the choice was made is filled too; later changes come through the handlers
 * until OnDestroy removes them. On the host, AssignByIndex turns a new index into a settings
 * change and a message to the connected players. The network trouble watch runs between OnEnable
 * and OnDisable.
 */
#include "ui/lobby/LobbyGameDetails.h"

#include "map/MapList.h"
#include "match/GameSettings.h"
#include "match/rules/ModeList.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/TextCase.h"
#include "ui/lobby/MenuPopup.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyGameDetails, "LobbyGameDetails");

namespace Vostrel::UI
{
using Networking::NetworkManager;

void LobbyGameDetails::Reflect(Engine::Fields<LobbyGameDetails>& f)
{
    f.Base<Select>()
        .Field("m_MapList", &LobbyGameDetails::m_MapList)
        .Field("m_ModeList", &LobbyGameDetails::m_ModeList)
        .Field("m_MapName", &LobbyGameDetails::m_MapName)
        .Field("m_MapDescription", &LobbyGameDetails::m_MapDescription)
        .Field("m_ModeName", &LobbyGameDetails::m_ModeName)
        .Field("m_ModeDescription", &LobbyGameDetails::m_ModeDescription)
        .Field("m_Preview", &LobbyGameDetails::m_Preview)
        .Field("m_ModeObjects", &LobbyGameDetails::m_ModeObjects)
        .Field("m_MapObjects", &LobbyGameDetails::m_MapObjects)
        .Field("m_MapButtons", &LobbyGameDetails::m_MapButtons);
}

void LobbyGameDetails::OnEnable()
{
    // The role is read at each enable, since a device can host one game and join another later.
    for (const auto& button : m_MapButtons)
        if (button)
            button->SetActive(NetworkManager::s_IsServer);
    m_NetManager = NetworkManager::s_Instance();
    m_Trouble.Start(m_NetManager.Get(), gameObject());
}

void LobbyGameDetails::OnDisable()
{
    m_Trouble.Stop();
}

void LobbyGameDetails::Start()
{
    m_Settings = GameSettings::s_Instance();
    // Without settings nothing is subscribed or drawn, and AssignByIndex and OnDestroy return
    // early on the same test.
    if (!m_Settings)
        return;
    m_MapHandler = m_Settings->mapChanged.Add([this](const Map::MapDetails& map) { UpdateMapDetails(map); });
    m_ModeHandler =
        m_Settings->modeChanged.Add([this](const Rules::ModeDetails& mode) { UpdateModeDetails(mode); });
    // Stepping begins at the map already set, not at the first in the list. A missing map list
    // gives length 0, which makes AssignByIndex do nothing.
    m_CurrentIndex = m_Settings->mapIndex();
    m_ListLength = m_MapList ? m_MapList->Count() : 0;
    if (const Map::MapDetails* map = m_Settings->map())
        UpdateMapDetails(*map);
    if (const Rules::ModeDetails* mode = m_Settings->mode())
        UpdateModeDetails(*mode);
}

void LobbyGameDetails::OnDestroy()
{
    if (!m_Settings)
        return;
    // The handlers capture this object, so they must be gone before it is.
    m_Settings->mapChanged.Remove(m_MapHandler);
    m_Settings->modeChanged.Remove(m_ModeHandler);
}

void LobbyGameDetails::UpdateMapDetails(const Map::MapDetails& map)
{
    if (m_MapName)
        m_MapName->SetText(ToUpperInvariant(map.name()));
    if (m_MapDescription)
        m_MapDescription->SetText(map.description());
    if (m_Preview)
    {
        m_Preview->SetEnabled(true);
        m_Preview->SetTexture(map.image());
    }
    for (const auto& object : m_MapObjects)
        if (object)
            object->SetActive(true);
    // Set at the first map drawn and not cleared again in this class; m_HasUpdateMode works the
    // same way for the mode.
    m_HasUpdateMap = true;
}

void LobbyGameDetails::UpdateModeDetails(const Rules::ModeDetails& mode)
{
    if (m_ModeName)
        m_ModeName->SetText(mode.modeName());
    if (m_ModeDescription)
        m_ModeDescription->SetText(mode.description());
    for (const auto& object : m_ModeObjects)
        if (object)
            object->SetActive(true);
    m_HasUpdateMode = true;
}

void LobbyGameDetails::AssignByIndex()
{
    // Only the host picks the map; a guest's buttons are hidden.
    if (!NetworkManager::s_IsServer || !m_Settings || m_ListLength <= 0)
        return;
    // The texts are not touched here: the host's own display is drawn by the mapChanged handler,
    // as on a guest.
    m_Settings->SetMapIndex(m_CurrentIndex);
    if (!m_NetManager)
        return;
    // The message carries both indexes, so the unchanged mode is sent along with the new map.
    for (const auto& player : m_NetManager->connectedPlayers())
        if (player)
            player->SendSetGameSettings(m_CurrentIndex, m_Settings->modeIndex());
}
} // namespace Vostrel::UI
