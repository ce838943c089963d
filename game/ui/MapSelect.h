#pragma once
// Picks the arena of a multiplayer match on the create-game panel; a locked map must be
// bought or unlocked for the day before a match can be created on it.
#include "core/Color.h"
#include "core/ColorFields.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Select.h"
#include "ui/Text.h"

#include <string>

namespace Vostrel::Map
{
class MapList;
class MapDetails;
} // namespace Vostrel::Map

namespace Vostrel::UI
{
class MapSelect : public Select
{
public:
    Engine::Ref<Map::MapList> m_MapList;
    Engine::Ref<Engine::UI::Image> m_MapPreview;
    Engine::Ref<Engine::UI::Button> m_UnlockButton, m_CreateButton;
    Engine::Ref<Engine::UI::Image> m_BgImage;
    Engine::Color m_SnowBgColour = Engine::Color(0.78f, 0.88f, 1.0f, 1);
    Engine::Color m_DesertBgColour = Engine::Color(1.0f, 0.86f, 0.62f, 1);
    Engine::Ref<Engine::UI::Text> m_Description, m_MapNamePrompt, m_MapCostPrompt;
    Engine::Ref<Engine::GameObject> m_CostParent;
    std::string m_MapName, m_MapId;
    int m_MapCost = 0;

    static void Reflect(Engine::Fields<MapSelect>& f);

    // Null for an empty list.
    const Map::MapDetails* selectedMap() const;
    bool IsSelectedMapLocked() const;

    void AssignByIndex() override;
    void OnPreviewClick();
    void OnUnlockClicked();
    void OnMapBuy();
    void OnMapUnlock();

protected:
    void Awake() override;
    void OnEnable() override;
};
} // namespace Vostrel::UI
