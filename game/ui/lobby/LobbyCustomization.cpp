/*
 * Edits a pending choice of tank, decoration and colour, held in the current-selection members,
 * and writes it to the player profile on OK. UpdateTankStats redraws the description, the price
 * and the lock state, and it runs again after a tank is bought or temporarily unlocked. Leaving by
 * the back button resets the pending choice, and disabling the panel reloads the turntable from
 * the profile. Buying goes through a modal with two callbacks, one for each kind of unlock.
 */
#include "ui/lobby/LobbyCustomization.h"

#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "data/RewardedVideoAds.h"
#include "data/TankLibrary.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/UIEvent.h"
#include "ui/customization/TankRotator.h"
#include "ui/lobby/LobbyPlayer.h"
#include "ui/lobby/MenuPopup.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyCustomization, "LobbyCustomization");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyCustomization, OKButton);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyCustomization, OnBackClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyCustomization, OnRewardedVideoClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyCustomization, TryBuyCurrentTank);

namespace Vostrel::UI
{
using Data::PlayerDataManager;

void LobbyCustomization::Reflect(Engine::Fields<LobbyCustomization>& f)
{
    f.Base<TankSelector>()
        .Field("m_TankDescription", &LobbyCustomization::m_TankDescription)
        .Field("m_Cost", &LobbyCustomization::m_Cost)
        .Field("m_LockedPanel", &LobbyCustomization::m_LockedPanel)
        .Field("m_OkButton", &LobbyCustomization::m_OkButton)
        .Field("m_PlayerNameInput", &LobbyCustomization::m_PlayerNameInput)
        .Field("m_BuyModal", &LobbyCustomization::m_BuyModal)
        .Field("m_SkinColourSelection", &LobbyCustomization::m_SkinColourSelection);
}

// The name is read from the profile again at each enable, so text typed earlier but not confirmed
// is replaced. The limit is set before the text.
void LobbyCustomization::OnEnable()
{
    TankSelector::OnEnable();
    if (m_PlayerNameInput)
        m_PlayerNameInput->SetCharacterLimit(LobbyPlayer::NAME_CHARACTER_LIMIT);
    if (const PlayerDataManager* profile = PlayerDataManager::s_Instance(); profile && m_PlayerNameInput)
        m_PlayerNameInput->SetText(profile->playerName());
    RefreshColourSelector();
}

// This runs after OK as well; the profile then already holds the new choice, so the reload shows
// the confirmed tank.
void LobbyCustomization::OnDisable()
{
    // An unconfirmed choice does not stay on the turntable.
    if (TankRotator* rotator = TankRotator::s_Instance())
        rotator->LoadProfileSelection();
}

// An active selector is told to refresh its colours; an inactive one is switched on instead, with
// no refresh call from here.
void LobbyCustomization::RefreshColourSelector()
{
    if (!m_SkinColourSelection)
        return;
    if (m_SkinColourSelection->gameObject().activeInHierarchy())
        m_SkinColourSelection->RefreshAvailableColours();
    else
        m_SkinColourSelection->gameObject().SetActive(true);
}

bool LobbyCustomization::currentTankLocked() const
{
    return !IsTankUsable(m_CurrentIndex);
}

void LobbyCustomization::UpdateTankStats(int index)
{
    const Data::TankLibrary* library = Data::TankLibrary::s_Instance();
    // An index outside the library leaves the old description and price in place; the lock state
    // below is still updated.
    if (library && index >= 0 && index < library->GetNumberOfDefinitions())
    {
        const Data::TankTypeDefinition tank = library->GetTankDataForIndex(index);
        if (m_TankDescription)
            m_TankDescription->SetText(tank.description);
        if (m_Cost)
            m_Cost->SetText(std::to_string(tank.cost));
    }
    // The lock state follows m_CurrentIndex, while the texts above follow the index argument. The
    // two must be equal for the panel to agree with itself, as they are in the calls made from
    // BuyCurrentTank and TempUnlockTank.
    const bool locked = currentTankLocked();
    if (m_LockedPanel)
        m_LockedPanel->SetActive(locked);
    if (m_OkButton)
        m_OkButton->SetInteractable(!locked);
    TankSelector::UpdateTankStats(index);
}

void LobbyCustomization::OKButton()
{
    // The button is off for a locked tank; a call from elsewhere must not store one either.
    if (currentTankLocked())
        return;
    // The profile is written before the panel closes, because OnDisable loads the turntable from
    // the profile and would otherwise bring back the earlier choice.
    if (PlayerDataManager* profile = PlayerDataManager::s_Instance())
    {
        if (m_PlayerNameInput)
            profile->SetPlayerName(m_PlayerNameInput->text());
        profile->SetSelectedTank(m_CurrentIndex);
        profile->SetSelectedDecoration(m_CurrentDecoration);
        // The colour is stored together with the decoration it belongs to, so both values are
        // passed.
        profile->SetSelectedMaterialForDecoration(m_CurrentDecoration, m_CurrentDecorationMaterial);
    }
    ShowDefaultPanel();
}

// Writes nothing to the profile; the pending choice is dropped by the reset.
void LobbyCustomization::OnBackClicked()
{
    ShowDefaultPanel();
    ResetSelections();
}

void LobbyCustomization::ShowDefaultPanel()
{
    MenuPopup::ShowDefaultPanel(gameObject());
}

void LobbyCustomization::TryBuyCurrentTank()
{
    const Data::TankLibrary* library = Data::TankLibrary::s_Instance();
    // The range is checked before the library is read: with 10 definitions, indexes 0 to 9 pass
    // and 10 is refused.
    if (!m_BuyModal || !library || m_CurrentIndex < 0 || m_CurrentIndex >= library->GetNumberOfDefinitions())
        return;
    const Data::TankTypeDefinition tank = library->GetTankDataForIndex(m_CurrentIndex);
    // The modal's callbacks run on a later press, so they test the Ref first. Both act on
    // m_CurrentIndex as it stands when they run.
    Engine::Ref<LobbyCustomization> self(this);
    m_BuyModal->OpenBuyModal(
        tank.name, tank.cost,
        [self]
        {
            if (self)
                self->BuyCurrentTank();
        },
        [self]
        {
            if (self)
                self->TempUnlockTank();
        });
}

// The unlock goes into the profile at once, without waiting for OK; the redraw then lets the lock
// panel and the OK button follow it.
void LobbyCustomization::BuyCurrentTank()
{
    if (PlayerDataManager* profile = PlayerDataManager::s_Instance())
        profile->SetTankUnlocked(m_CurrentIndex, true);
    UpdateTankStats(m_CurrentIndex);
}

// Unlocks by the tank's id through the daily unlock manager and leaves the profile's own unlock
// flag alone. m_CurrentIndex must be within the library here; TryBuyCurrentTank checks that before
// it opens the modal.
void LobbyCustomization::TempUnlockTank()
{
    const Data::TankLibrary* library = Data::TankLibrary::s_Instance();
    if (Data::DailyUnlockManager* daily = Data::DailyUnlockManager::s_Instance(); daily && library)
        daily->SetDailyUnlock(library->GetTankDataForIndex(m_CurrentIndex).id, -1);
    UpdateTankStats(m_CurrentIndex);
}

void LobbyCustomization::OnRewardedVideoClicked()
{
    if (auto* adverts = world().FindObjectOfType<RewardedVideoAds>())
        adverts->UserOptToWatchAd();
}
} // namespace Vostrel::UI
