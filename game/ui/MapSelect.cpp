/*
 * Shows the map at the current index and decides whether a match can be created on it.
 * AssignByIndex is the single refresh path: it copies the map's details into the members and
 * widgets, then sets the cost display and the create button from IsSelectedMapLocked. Awake,
 * OnEnable, OnMapBuy and OnMapUnlock all end in it, so a change of lock state reaches the screen
 * through the same code.
 */
#include "ui/MapSelect.h"

#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "map/MapList.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/TextCase.h"
#include "ui/UIEvent.h"

using Vostrel::UI::MapSelect;

ENGINE_REGISTER_COMPONENT(Vostrel::UI::MapSelect, "MapSelect");
ENGINE_REGISTER_UI_METHOD(MapSelect, OnPreviewClick);
ENGINE_REGISTER_UI_METHOD(MapSelect, OnUnlockClicked);

namespace Vostrel::UI
{
void MapSelect::Reflect(Engine::Fields<MapSelect>& f)
{
    f.Base<Select>()
        .Field("m_MapList", &MapSelect::m_MapList)
        .Field("m_MapPreview", &MapSelect::m_MapPreview)
        .Field("m_UnlockButton", &MapSelect::m_UnlockButton)
        .Field("m_CreateButton", &MapSelect::m_CreateButton)
        .Field("m_BgImage", &MapSelect::m_BgImage)
        .Field("m_SnowBgColour", &MapSelect::m_SnowBgColour)
        .Field("m_DesertBgColour", &MapSelect::m_DesertBgColour)
        .Field("m_Description", &MapSelect::m_Description)
        .Field("m_MapNamePrompt", &MapSelect::m_MapNamePrompt)
        .Field("m_MapCostPrompt", &MapSelect::m_MapCostPrompt)
        .Field("m_CostParent", &MapSelect::m_CostParent);
}

void MapSelect::Awake()
{
    // The length is set before HandleBounds and the first refresh, and a missing list counts as
    // empty.
    m_ListLength = m_MapList ? m_MapList->Count() : 0;
    HandleBounds();
    AssignByIndex();
}

void MapSelect::OnEnable()
{
    // The lock state comes from the profile and the daily unlocks, which can change while the
    // panel is hidden.
    AssignByIndex();
}

const Map::MapDetails* MapSelect::selectedMap() const
{
    // With 4 maps the indices 0 to 3 pass and 4 gives null. The result points into the list, so it
    // is valid no longer than the list's entry.
    if (!m_MapList || m_CurrentIndex < 0 || m_CurrentIndex >= m_MapList->Count())
        return nullptr;
    return &(*m_MapList)[m_CurrentIndex];
}

bool MapSelect::IsSelectedMapLocked() const
{
    const Map::MapDetails* map = selectedMap();
    // No map counts as locked, which keeps callers from creating a match on nothing. After that a
    // map is open if it was never locked, is unlocked in the profile, or is unlocked temporarily;
    // a manager that is absent grants nothing.
    if (!map)
        return true;
    if (!map->isLocked())
        return false;
    const auto* profile = Data::PlayerDataManager::s_Instance();
    if (profile && profile->IsMapUnlocked(map->id()))
        return false;
    const auto* daily = Data::DailyUnlockManager::s_Instance();
    return !(daily && daily->IsItemTempUnlocked(map->id()));
}

void MapSelect::AssignByIndex()
{
    const Map::MapDetails* map = selectedMap();
    if (!map)
    {
        // Nothing to create a match on.
        if (m_CreateButton)
            m_CreateButton->SetInteractable(false);
        if (m_CostParent)
            m_CostParent->SetActive(false);
        // The name, id and cost keep the values of the map shown before.
        return;
    }
    if (m_MapPreview && map->image())
        m_MapPreview->SetTexture(map->image());
    if (m_Description)
        m_Description->SetText(map->description());
    m_MapName = map->name();
    m_MapId = map->id();
    m_MapCost = map->unlockCost();
    if (m_MapNamePrompt)
        m_MapNamePrompt->SetText(ToUpperInvariant(m_MapName));
    // Every effects group other than Snow gets the desert colour.
    if (m_BgImage)
        m_BgImage->SetColor(map->effectsGroup() == Map::MapEffectsGroup::Snow ? m_SnowBgColour
                                                                              : m_DesertBgColour);
    const bool locked = IsSelectedMapLocked();
    if (m_CostParent)
    {
        // The unlock button and the price are updated only when the cost parent is set. The price
        // is written for an open map too, but its parent is then inactive.
        m_CostParent->SetActive(locked);
        if (m_UnlockButton)
            m_UnlockButton->gameObject().SetActive(locked);
        if (m_MapCostPrompt)
            m_MapCostPrompt->SetText(std::to_string(m_MapCost));
    }
    if (m_CreateButton)
        m_CreateButton->SetInteractable(!locked);
}

void MapSelect::OnPreviewClick()
{
    // The object's own flag is toggled, so the result does not depend on whether a parent is
    // active.
    if (m_Description)
        m_Description->gameObject().SetActive(!m_Description->gameObject().activeSelf());
}

void MapSelect::OnUnlockClicked()
{
    // The buy modal comes with the shop; until then the unlock button does nothing.
}

void MapSelect::OnMapBuy()
{
    // The id is that of the map AssignByIndex last showed. The refresh below then enables the
    // create button if the unlock was recorded.
    if (auto* profile = Data::PlayerDataManager::s_Instance())
        profile->SetMapUnlocked(m_MapId, true);
    AssignByIndex();
}

void MapSelect::OnMapUnlock()
{
    if (auto* daily = Data::DailyUnlockManager::s_Instance())
        daily->SetDailyUnlock(m_MapId, -1);
    AssignByIndex();
}
} // namespace Vostrel::UI
