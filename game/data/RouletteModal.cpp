/*
 * Drives the prize screen, where gears buy a game on the shooting range and an advert buys a trial
 * of the previewed decoration. A roll takes the price, closes the screen, sets up a single-player
 * game and moves to the game scene once the player has joined; an exception on the way refunds the
 * price. The advert path runs through a callback into UnlockTempItem, which hands the prize to
 * DailyUnlockManager. Trial and accept both read the prize fields that Show stores.
 */
#include "data/RouletteModal.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "core/Random.h"
#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "data/VostrelAdvertController.h"
#include "match/GameSettings.h"
#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::RouletteModal, "RouletteModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::RouletteModal, OnRollButtonClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::RouletteModal, OnAcceptButtonClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::RouletteModal, OnWatchAdvertClicked);

namespace Vostrel::UI
{
using Data::PlayerDataManager;

void RouletteModal::Show(int itemIndex, int itemColour)
{
    Modal::Show();
    // Each opening starts with the button hidden and disabled, so nothing carries over from an
    // earlier one.
    if (m_UnlockButton)
    {
        m_UnlockButton->gameObject().SetActive(false);
        m_UnlockButton->SetInteractable(false);
    }
    const auto* adverts = Advertising::VostrelAdvertController::s_Instance();
    if (itemIndex >= 0 && adverts && adverts->AreAdsSupported() && m_UnlockButton)
    {
        // While another trial is active the button is visible but disabled, and the stored prize
        // is left as it was.
        m_UnlockButton->gameObject().SetActive(true);
        const auto* daily = Data::DailyUnlockManager::s_Instance();
        if (!daily || !daily->IsUnlockActive())
        {
            m_UnlockButton->SetInteractable(true);
            m_PrizeIndex = itemIndex;
            m_PrizeColourIndex = itemColour;
        }
    }
    if (m_CurrencyPrompt)
        m_CurrencyPrompt->SetText(std::to_string(m_RollPrice));
    RefreshRollButton();
}

void RouletteModal::RefreshRollButton()
{
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    if (m_RollButton)
        m_RollButton->SetInteractable(profile && profile->CanPlayerAffordPurchase(m_RollPrice));
}

void RouletteModal::OnRollButtonClicked()
{
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    // Gears may have been spent since the screen opened.
    if (!profile || !profile->CanPlayerAffordPurchase(m_RollPrice))
    {
        RefreshRollButton();
        return;
    }
    DisableInteractivity();
    // The price is taken before the start, so the catch block has to return the same amount. With
    // 250 gears and a price of 100, a failed start goes from 250 to 150 and back to 250.
    profile->RemoveCurrency(m_RollPrice);
    try
    {
        GotoShootingRange();
    }
    catch (const std::exception& error)
    {
        Engine::Log::Error(std::string("[data] the shooting range could not start (") + error.what() +
                           "); the roll price is refunded");
        profile->AddCurrency(m_RollPrice);
        // GotoShootingRange may have closed the screen before it threw. The base Show reopens it
        // without touching the prize or the unlock button.
        Modal::Show();
        RefreshRollButton();
    }
}

void RouletteModal::GotoShootingRange()
{
    GameSettings* settings = GameSettings::s_Instance();
    Networking::NetworkManager* net = Networking::NetworkManager::s_Instance();
    // These checks stand before any panel is closed or any setting is changed, so a missing piece
    // throws with the screen still as it was.
    if (!settings || !net)
        throw Engine::InvalidOperationError("the shooting range needs GameSettings and a NetworkManager");
    if (!m_ShootingRangeLevel.rulesProcessor() || m_ShootingRangeLevel.sceneName().empty())
        throw Engine::InvalidOperationError("no shooting-range level is set on the prize screen");
    if (m_DecorationPanel)
        m_DecorationPanel->CloseModal();
    CloseModal();
    // The loading screen fades in here once the menus have one.
    settings->SetupSinglePlayer(m_ShootingRangeLevel,
                                Rules::ModeDetails(m_ShootingRangeLevel.name(),
                                                   m_ShootingRangeLevel.description(),
                                                   m_ShootingRangeLevel.rulesProcessor()));
    // When the local player joins, into the range; the screen itself may be gone by then.
    Engine::Ref<Networking::NetworkManager> manager = net;
    // Add returns the handle only after the lambda has been made, so the lambda shares a heap slot
    // that is filled in afterwards.
    auto handle = std::make_shared<Engine::EventHandle>(0);
    *handle = net->playerJoined.Add(
        [manager, handle](Networking::NetworkPlayer&)
        {
            if (!manager)
                return;
            // Unsubscribing on the first join makes this a one-time step; later joins must not
            // start the scene change again.
            manager->playerJoined.Remove(*handle);
            manager->ProgressToGameScene();
        });
    try
    {
        net->StartSinglePlayerMode(nullptr);
    }
    catch (...)
    {
        // Without this, the leftover handler would send a later, unrelated game into the scene
        // change. Rethrowing lets OnRollButtonClicked refund the price.
        net->playerJoined.Remove(*handle);
        throw;
    }
}

void RouletteModal::OnWatchAdvertClicked()
{
    if (!m_AdUnlockModal)
        return;
    // The advert can end after this screen is gone, so the callback holds a checked reference and
    // not a plain this.
    Engine::Ref<RouletteModal> self = this;
    m_AdUnlockModal->m_AdvertSuccess = [self]
    {
        if (self)
            self->UnlockTempItem();
    };
    m_AdUnlockModal->m_AdvertFailed = [] { Engine::Log::Debug("Advert failure"); };
    m_AdUnlockModal->Show();
}

void RouletteModal::UnlockTempItem()
{
    const Data::TankDecorationLibrary* library = Data::TankDecorationLibrary::s_Instance();
    Data::DailyUnlockManager* daily = Data::DailyUnlockManager::s_Instance();
    if (!library || !daily || m_PrizeIndex < 0)
    {
        Engine::Log::Warning(
            "[data] no trial unlock: it needs a prize, the decoration library and a DailyUnlockManager");
        return;
    }
    const Data::TankDecorationDefinition prize = library->GetDecorationForIndex(m_PrizeIndex);
    // A negative colour means that none was chosen. The drawn one is stored in the field, so a
    // later accept unlocks the same colour as the trial.
    if (m_PrizeColourIndex < 0)
        m_PrizeColourIndex = Engine::Random::Range(0, library->GetMaterialQuantityForIndex(m_PrizeIndex));
    daily->SetDailyUnlock(prize.id, m_PrizeColourIndex);
    ApplyChangesAndClose();
}

void RouletteModal::OnAcceptButtonClicked()
{
    UnlockPrizeDecoration();
    ApplyChangesAndClose();
}

void RouletteModal::UnlockPrizeDecoration()
{
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    if (!profile)
        return;
    if (!profile->IsDecorationUnlocked(m_PrizeIndex))
        profile->SetDecorationUnlocked(m_PrizeIndex, true);
    // This call saves in every case, so coming last it also writes the decoration unlock made
    // above.
    profile->SetDecorationColourUnlocked(m_PrizeIndex, m_PrizeColourIndex, true);
}

void RouletteModal::ApplyChangesAndClose()
{
    // The customisation screen selects the prize and refreshes its pickers here once it exists.
    CloseModal();
}
} // namespace Vostrel::UI
