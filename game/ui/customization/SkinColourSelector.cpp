/*
 * Builds one swatch per colour of the previewed decoration and passes chosen colour indices on to
 * the screen or the prize modal. Enabling runs RefreshAvailableColours, which empties the
 * container, hides the object if there is nothing to offer and otherwise creates and wires the
 * swatches; disabling empties it again. A swatch's index is the colour's position within its
 * decoration, the same number ChangeColourIndex and OpenRoulette take.
 */
#include "ui/customization/SkinColourSelector.h"

#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/customization/SkinColour.h"
#include "ui/customization/TankSelector.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SkinColourSelector, "SkinColourSelector");

namespace Vostrel::UI
{
void SkinColourSelector::Reflect(Engine::Fields<SkinColourSelector>& f)
{
    f.Field("m_ColourSelectButton", &SkinColourSelector::m_ColourSelectButton)
        .Field("m_CustomizationScreen", &SkinColourSelector::m_CustomizationScreen)
        .Field("m_RouletteModal", &SkinColourSelector::m_RouletteModal)
        .Field("m_ContentChild", &SkinColourSelector::m_ContentChild);
}

Engine::Transform& SkinColourSelector::content() const
{
    // Building and clearing both resolve the parent here, so they act on the same container.
    return m_ContentChild ? m_ContentChild->transform() : transform();
}

void SkinColourSelector::RefreshAvailableColours()
{
    Clear();
    const Data::TankDecorationLibrary* library = Data::TankDecorationLibrary::s_Instance();
    const Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    const int decoration = m_CustomizationScreen ? m_CustomizationScreen->GetCurrentPreviewDecoration() : -1;
    // With 5 definitions, 0 to 4 pass, while -1 or 5 gives zero colours and hides the picker. Past
    // that exit the library is therefore known to be non-null.
    const bool known = library && decoration >= 0 && decoration < library->GetNumberOfDefinitions();
    const int colours = known ? library->GetMaterialQuantityForIndex(decoration) : 0;
    if (colours <= 0 || !m_ColourSelectButton)
    {
        gameObject().SetActive(false);
        return;
    }
    // Hidden while "none" was shown: coming back fills it through the enabling step.
    if (!gameObject().activeSelf())
    {
        gameObject().SetActive(true);
        return;
    }
    const Data::DailyUnlockManager* daily = Data::DailyUnlockManager::s_Instance();
    const bool decorationOnTrial =
        daily && daily->IsItemTempUnlocked(library->GetDecorationForIndex(decoration).id);
    for (int c = 0; c < colours; ++c)
    {
        Engine::GameObject& button = world().Instantiate(*m_ColourSelectButton, &content());
        button.SetActive(true);
        SkinColour* swatch = button.GetComponent<SkinColour>();
        if (!swatch)
            continue;
        swatch->SetupColourSelect(*this, c);
        swatch->SetupSkinColour(library->GetMaterialForDecoration(decoration, c));
        const bool owned = profile && profile->IsColourUnlockedForDecoration(decoration, c);
        // The trial colour counts only while this decoration is the one on trial: with trial
        // colour 2, swatch 2 opens here but stays locked on other decorations unless owned.
        swatch->SetUnlockedStatus(owned || (decorationOnTrial && daily->GetTempUnlockedColour() == c));
    }
}

void SkinColourSelector::Clear()
{
    Engine::Transform& parent = content();
    // Children without a SkinColour are left alone. Counting upwards works because destroyed
    // objects stay in place until the frame's end.
    for (int i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i).gameObject().GetComponent<SkinColour>())
            world().Destroy(parent.GetChild(i).gameObject());
}

void SkinColourSelector::OpenRoulette(int skinColourIndex)
{
    if (m_RouletteModal && m_CustomizationScreen)
        m_RouletteModal->Show(m_CustomizationScreen->GetCurrentPreviewDecoration(), skinColourIndex);
}

void SkinColourSelector::ChangeColourIndex(int newIndex)
{
    if (m_CustomizationScreen)
        m_CustomizationScreen->ChangeCurrentDecorationColour(newIndex);
}
} // namespace Vostrel::UI
