/*
 * Stores the chosen map and mode and tells listeners about each change. The public setters all
 * funnel into SetMap or SetMode, which store the value and its index before raising the event, so
 * listeners can already read the new choice. SetupSinglePlayer sets the map first, so mapChanged
 * listeners still see the previous mode.
 */
#include "match/GameSettings.h"

#include "core/Errors.h"
#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel
{
ENGINE_REGISTER_COMPONENT(Vostrel::GameSettings, "GameSettings");

namespace
{
// Turns an unset list into an exception naming the field, before anything is indexed or stored.
template <typename List> const List& Require(const Engine::Ref<List>& list, const char* field)
{
    if (!list)
        throw Engine::InvalidOperationError(std::string("[match] GameSettings has no ") + field +
                                            "; set it on the GameSettings object of the menu scene");
    return *list;
}
} // namespace

bool GameSettings::isSinglePlayer() const
{
    Networking::NetworkManager* net = Networking::NetworkManager::s_Instance();
    return net && net->gameType() == Networking::NetworkGameType::Singleplayer;
}

void GameSettings::SetMap(std::shared_ptr<const Map::MapDetails> map, int index)
{
    // The pointer must not be null, as it is dereferenced for the event.
    m_Map = std::move(map);
    m_MapIndex = index;
    mapChanged(*m_Map);
}

void GameSettings::SetMapIndex(int index)
{
    SetMap(std::make_shared<Map::MapDetails>(Require(m_MapList, "m_MapList")[index]), index);
}

void GameSettings::SetModeIndex(int index)
{
    SetMode(Require(m_ModeList, "m_ModeList")[index], index);
}

void GameSettings::SetupSinglePlayer(int mapIndex, const Rules::ModeDetails& modeDetails)
{
    // The shared pointer keeps the full single-player type alive behind the base type.
    SetMap(std::make_shared<Map::SinglePlayerMapDetails>(
               Require(m_SinglePlayerMapList, "m_SinglePlayerMapList")[mapIndex]),
           mapIndex);
    // Index -1 marks a mode passed in directly, not picked from m_ModeList.
    SetMode(modeDetails, -1);
}

void GameSettings::SetupSinglePlayer(const Map::MapDetails& map, const Rules::ModeDetails& modeDetails)
{
    SetMap(std::make_shared<Map::MapDetails>(map), -1);
    SetMode(modeDetails, -1);
}

void GameSettings::SetMode(const Rules::ModeDetails& mode, int modeIndex)
{
    m_Mode = mode;
    m_ModeIndex = modeIndex;
    modeChanged(*m_Mode);
    // Colours are handed out afresh for every chosen mode; listeners above still see the old target.
    if (Rules::RulesProcessor* rules = m_Mode->rulesProcessor())
    {
        // The provider is set up before it is fetched and reset.
        rules->SetupColorProvider();
        rules->GetColorProvider().Reset();
        m_ScoreTarget = rules->scoreTarget();
    }
    else
        m_ScoreTarget = 0;
}
} // namespace Vostrel
