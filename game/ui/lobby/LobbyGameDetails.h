#pragma once
// The lobby's map and mode: shown on every device as the game settings change; the host
// steps through the maps and sends each choice to every player. A lost host, a network error
// or a dropped match while the lobby shows leaves for the main menu with a message.
#include "core/Event.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Image.h"
#include "ui/Select.h"
#include "ui/Text.h"
#include "ui/lobby/NetworkTroubleWatch.h"

#include <string>
#include <vector>

namespace Vostrel
{
class GameSettings;
}
namespace Vostrel::Map
{
class MapList;
class MapDetails;
} // namespace Vostrel::Map
namespace Vostrel::Rules
{
class ModeList;
class ModeDetails;
} // namespace Vostrel::Rules
namespace Vostrel::Networking
{
class NetworkManager;
}

namespace Vostrel::UI
{
class LobbyGameDetails : public Select
{
public:
    Engine::Ref<Map::MapList> m_MapList;
    Engine::Ref<Rules::ModeList> m_ModeList;
    Engine::Ref<Engine::UI::Text> m_MapName, m_MapDescription, m_ModeName, m_ModeDescription;
    Engine::Ref<Engine::UI::Image> m_Preview;
    std::vector<Engine::Ref<Engine::GameObject>> m_ModeObjects, m_MapObjects, m_MapButtons;
    bool m_HasUpdateMode = false;
    bool m_HasUpdateMap = false;

    static void Reflect(Engine::Fields<LobbyGameDetails>& f);

    void UpdateMapDetails(const Map::MapDetails& map);
    void UpdateModeDetails(const Rules::ModeDetails& mode);
    // After the host pressed next or previous.
    void AssignByIndex() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<GameSettings> m_Settings;
    Engine::Ref<Networking::NetworkManager> m_NetManager;
    NetworkTroubleWatch m_Trouble;
    Engine::EventHandle m_MapHandler = 0, m_ModeHandler = 0;
};
} // namespace Vostrel::UI
