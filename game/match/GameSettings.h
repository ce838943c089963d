#pragma once
// The current map, mode and score target, kept while the program moves between the menu
// and the game scenes, and the authored map and mode lists they are chosen from.
#include "core/Event.h"
#include "map/MapList.h"
#include "map/SinglePlayerMapList.h"
#include "match/rules/ModeList.h"
#include "match/utilities/PersistentSingleton.h"

#include <memory>
#include <optional>

namespace Vostrel
{
class GameSettings : public Utilities::PersistentSingleton<GameSettings>
{
public:
    Engine::Ref<Map::MapList> m_MapList;
    Engine::Ref<Map::SinglePlayerMapList> m_SinglePlayerMapList;
    Engine::Ref<Rules::ModeList> m_ModeList;

    Engine::Event<const Map::MapDetails&> mapChanged;
    Engine::Event<const Rules::ModeDetails&> modeChanged;

    static void Reflect(Engine::Fields<GameSettings>& f)
    {
        f.Field("m_MapList", &GameSettings::m_MapList)
            .Field("m_SinglePlayerMapList", &GameSettings::m_SinglePlayerMapList)
            .Field("m_ModeList", &GameSettings::m_ModeList);
    }

    // Empty until first set.
    const Map::MapDetails* map() const { return m_Map.get(); }
    int mapIndex() const { return m_MapIndex; }
    const Rules::ModeDetails* mode() const { return m_Mode ? &*m_Mode : nullptr; }
    int modeIndex() const { return m_ModeIndex; }
    int scoreTarget() const { return m_ScoreTarget; }
    // Follows the network manager's game type at the moment of the call.
    bool isSinglePlayer() const;

    void SetMapIndex(int index);
    void SetModeIndex(int index);
    void SetupSinglePlayer(int mapIndex, const Rules::ModeDetails& modeDetails);
    void SetupSinglePlayer(const Map::MapDetails& map, const Rules::ModeDetails& modeDetails);

private:
    void SetMap(std::shared_ptr<const Map::MapDetails> map, int index);
    void SetMode(const Rules::ModeDetails& mode, int modeIndex);

    std::shared_ptr<const Map::MapDetails> m_Map;
    int m_MapIndex = 0;
    std::optional<Rules::ModeDetails> m_Mode;
    int m_ModeIndex = 0;
    int m_ScoreTarget = 0;
};
} // namespace Vostrel
