/*
 * Builds a row for each decoration in library order when enabled and removes the rows when
 * disabled. RegenerateItems clears before it builds, so it can be called again without doubling
 * the list. Locked states are worked out once per build from the profile and the daily trial, so a
 * later change in either shows only after another call.
 */
#include "ui/customization/SkinSelect.h"

#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/customization/Skin.h"
#include "ui/customization/TankSelector.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SkinSelect, "SkinSelect");

namespace Vostrel::UI
{
void SkinSelect::Reflect(Engine::Fields<SkinSelect>& f)
{
    f.Field("m_SkinTemplate", &SkinSelect::m_SkinTemplate)
        .Field("m_RouletteModal", &SkinSelect::m_RouletteModal)
        .Field("m_SelectionModal", &SkinSelect::m_SelectionModal)
        .Field("m_RouletteButton", &SkinSelect::m_RouletteButton)
        .Field("m_Customization", &SkinSelect::m_Customization)
        .Field("m_ContentChild", &SkinSelect::m_ContentChild);
}

Engine::Transform& SkinSelect::content() const
{
    return m_ContentChild ? m_ContentChild->transform() : transform();
}

void SkinSelect::RegenerateItems()
{
    const Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    const Data::TankDecorationLibrary* library = Data::TankDecorationLibrary::s_Instance();
    // Set ahead of the early return below, so the button is right even when no rows can be built.
    // Without a profile it is hidden.
    if (m_RouletteButton)
        m_RouletteButton->gameObject().SetActive(profile && !profile->AreAllDecorationsUnlocked());
    Clear();
    if (!library || !m_SkinTemplate)
        return;
    const Data::DailyUnlockManager* daily = Data::DailyUnlockManager::s_Instance();
    for (int i = 0; i < library->GetNumberOfDefinitions(); ++i)
    {
        const Data::TankDecorationDefinition decoration = library->GetDecorationForIndex(i);
        Engine::GameObject& row = world().Instantiate(*m_SkinTemplate, &content());
        Skin* skin = row.GetComponent<Skin>();
        if (!skin)
            continue;
        skin->SetupSkinSelect(*this);
        skin->SetupSkin(i, decoration);
        // Ownership is looked up by library index, the trial by the definition's id; either one
        // unlocks the row.
        const bool owned = profile && profile->IsDecorationUnlocked(i);
        skin->SetUnlockedStatus(owned || (daily && daily->IsItemTempUnlocked(decoration.id)));
    }
}

void SkinSelect::Clear()
{
    Engine::Transform& parent = content();
    // Only children carrying a Skin go, so other content under the same parent survives a rebuild.
    for (int i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i).gameObject().GetComponent<Skin>())
            world().Destroy(parent.GetChild(i).gameObject());
}
} // namespace Vostrel::UI
