/*
 * Steps a tank index round the library, shows that tank's name and ratings, and pushes the working
 * tank, decoration and colour to the turntable. Arrow presses go through ChangeTankButton, which
 * settles on a valid index before changing any state; decoration and colour changes reload only
 * the decoration. Two tests decide what a player may have: IsTankAvailable, for stepping, leaves
 * out the trial tank, while IsTankUsable lets it in.
 */
#include "ui/customization/TankSelector.h"

#include "core/Log.h"
#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "data/TankLibrary.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"
#include "ui/customization/TankDragPreview.h"
#include "ui/customization/TankRotator.h"

#include <algorithm>
#include <cctype>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::TankSelector, "TankSelector");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::TankSelector, ChangeTankButton);

namespace Vostrel::UI
{
using Data::PlayerDataManager;
using Data::TankLibrary;

void TankSelector::Reflect(Engine::Fields<TankSelector>& f)
{
    f.Field("m_FilterLockedItems", &TankSelector::m_FilterLockedItems)
        .Field("m_SpeedSlider", &TankSelector::m_SpeedSlider)
        .Field("m_RefireRateSlider", &TankSelector::m_RefireRateSlider)
        .Field("m_ArmorSlider", &TankSelector::m_ArmorSlider)
        .Field("m_TankName", &TankSelector::m_TankName)
        .Field("m_TankDragPreview", &TankSelector::m_TankDragPreview)
        .Field("m_NextButton", &TankSelector::m_NextButton)
        .Field("m_PreviousButton", &TankSelector::m_PreviousButton)
        .Field("m_Capitalize", &TankSelector::m_Capitalize);
}

void TankSelector::OnEnable()
{
    // Comes first because the stats below are read for the index it sets.
    ResetSelections();
    UpdateTankStats(m_CurrentIndex);
    const TankLibrary* library = TankLibrary::s_Instance();
    // With the filter on and a single unlocked tank there is nothing to step to, so the arrows go.
    // Unfiltered, they stay whatever is owned.
    const bool arrows = !m_FilterLockedItems || (library && library->GetNumberOfUnlockedTanks() > 1);
    SetActivationOfButton(m_NextButton.Get(), arrows);
    SetActivationOfButton(m_PreviousButton.Get(), arrows);
}

void TankSelector::ResetSelections()
{
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    // Without a profile the copies keep their previous values.
    if (!profile)
        return;
    m_CurrentIndex = profile->selectedTank();
    m_CurrentDecoration = profile->selectedDecoration();
    m_CurrentDecorationMaterial = profile->GetSelectedMaterialForDecoration(m_CurrentDecoration);
}

void TankSelector::UpdateTankStats(int index)
{
    const TankLibrary* library = TankLibrary::s_Instance();
    // An index outside the library leaves the last name and ratings on display.
    if (!library || index < 0 || index >= library->GetNumberOfDefinitions())
        return;
    const Data::TankTypeDefinition tank = library->GetTankDataForIndex(index);
    if (m_TankName)
    {
        std::string name = tank.name;
        // The lambda takes unsigned char because std::toupper is undefined for the negative values
        // a plain char can hold.
        if (m_Capitalize)
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        m_TankName->SetText(name);
    }
    if (m_SpeedSlider)
        m_SpeedSlider->SetValue(static_cast<float>(tank.speedRating));
    if (m_RefireRateSlider)
        m_RefireRateSlider->SetValue(static_cast<float>(tank.refireRating));
    if (m_ArmorSlider)
        m_ArmorSlider->SetValue(static_cast<float>(tank.armourRating));
}

int TankSelector::Wrap(int indexToWrap, int arraySize)
{
    // Made for single steps, not a modulo: with 5 entries -1 gives 4 and 5 gives 0, but 7 gives 0
    // as well, not 2.
    if (indexToWrap < 0)
        return arraySize - 1;
    if (indexToWrap >= arraySize)
        return 0;
    return indexToWrap;
}

bool TankSelector::IsTankAvailable(int index)
{
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    // The index is not range-checked here, unlike in IsTankUsable; ChangeTankButton passes one
    // that Wrap has already brought into range.
    if (!profile || !profile->IsTankUnlocked(index))
        return false;
    // The day's trial tank is on loan: it is not one of the owned tanks to step through.
    const Data::DailyUnlockManager* daily = Data::DailyUnlockManager::s_Instance();
    const TankLibrary* library = TankLibrary::s_Instance();
    return !(daily && library && daily->IsItemTempUnlocked(library->GetTankDataForIndex(index).id));
}

bool TankSelector::IsTankUsable(int index)
{
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    const TankLibrary* library = TankLibrary::s_Instance();
    // The range test precedes the lookups because a saved index may lie outside the present
    // library.
    if (!profile || !library || index < 0 || index >= library->GetNumberOfDefinitions())
        return false;
    if (profile->IsTankUnlocked(index))
        return true;
    const Data::DailyUnlockManager* daily = Data::DailyUnlockManager::s_Instance();
    return daily && daily->IsItemTempUnlocked(library->GetTankDataForIndex(index).id);
}

void TankSelector::ChangeTankButton(int direction)
{
    const TankLibrary* library = TankLibrary::s_Instance();
    if (!library || library->GetNumberOfDefinitions() == 0)
        return;
    const int count = library->GetNumberOfDefinitions();
    int index = Wrap(m_CurrentIndex + direction, count);
    if (m_FilterLockedItems)
    {
        // A save may own no tank at all (tank 0 cleared, or an empty list): try each tank once,
        // and stay where we are when none qualifies.
        int tried = 1;
        // The first candidate is already chosen, so tried starts at 1. With 4 tanks, tank 3
        // current, only tank 1 available and direction +1, index 0 fails and index 1 ends the loop
        // with tried at 2.
        while (!IsTankAvailable(index) && tried < count)
        {
            index = Wrap(index + direction, count);
            ++tried;
        }
        // The loop can also end on the count, with its last candidate still untested.
        if (!IsTankAvailable(index))
            return;
    }
    m_CurrentIndex = index;
    UpdateTankStats(index);
    ShowCurrentOnTurntable();
}

void TankSelector::ShowCurrentOnTurntable() const
{
    if (TankRotator* rotator = TankRotator::s_Instance())
    {
        // The model goes first: loading it puts on the profile's decoration, which the next call
        // replaces with the working copy.
        rotator->LoadModelForTankIndex(m_CurrentIndex);
        rotator->LoadDecorationForIndex(m_CurrentDecoration, m_CurrentDecorationMaterial);
    }
}

void TankSelector::ChangeDecoration(int decorationIndex)
{
    // The colour copy carries over from the previous decoration; the turntable looks for another
    // one if it is not usable here.
    m_CurrentDecoration = decorationIndex;
    if (TankRotator* rotator = TankRotator::s_Instance())
        rotator->LoadDecorationForIndex(m_CurrentDecoration, m_CurrentDecorationMaterial);
}

void TankSelector::ChangeCurrentDecorationColour(int decorationColour)
{
    m_CurrentDecorationMaterial = decorationColour;
    if (TankRotator* rotator = TankRotator::s_Instance())
        rotator->LoadDecorationForIndex(m_CurrentDecoration, m_CurrentDecorationMaterial);
}

int TankSelector::GetCurrentPreviewDecoration() const
{
    // Negative means that no decoration has been copied yet, for instance when a picker asks
    // before this selector was enabled; the profile's choice stands in.
    if (m_CurrentDecoration >= 0)
        return m_CurrentDecoration;
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    return profile ? profile->selectedDecoration() : m_CurrentDecoration;
}

void TankSelector::SetActivationOfButton(Engine::UI::Button* button, bool active)
{
    if (button)
        button->gameObject().SetActive(active);
}
} // namespace Vostrel::UI
