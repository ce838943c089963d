/*
 * Opens the dialog on one of two panels, depending on whether the profile can pay, and keeps the
 * caller's callbacks until a button needs them. OpenBuyModal has to run first, since it stores the
 * price and the actions that BuyItem and TempUnlockItem use later. The trial action does not run
 * at the press of the advert button but when the advert modal calls back. Buying and unlocking
 * both end in CloseModal, which drops the purchase action.
 */
#include "ui/customization/BuyModal.h"

#include "core/Format.h"
#include "core/Log.h"
#include "data/DailyUnlockManager.h"
#include "data/PlayerDataManager.h"
#include "data/VostrelAdvertController.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"

#include <exception>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::BuyModal, "BuyModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::BuyModal, BuyItem);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::BuyModal, OnAdToUnlockButtonClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::BuyModal, CloseModal);

namespace Vostrel::UI
{
using Data::PlayerDataManager;

void BuyModal::Reflect(Engine::Fields<BuyModal>& f)
{
    f.Base<Modal>()
        .Field("m_BuyPanel", &BuyModal::m_BuyPanel)
        .Field("m_InsufficientFundsPanel", &BuyModal::m_InsufficientFundsPanel)
        .Field("m_Description", &BuyModal::m_Description)
        .Field("m_Cost", &BuyModal::m_Cost)
        .Field("m_InsufficientFundsText", &BuyModal::m_InsufficientFundsText)
        .Field("m_AdUnlockButtons", &BuyModal::m_AdUnlockButtons)
        .Field("m_InsufficientFundsMessage", &BuyModal::m_InsufficientFundsMessage)
        .Field("m_AdUnlockModal", &BuyModal::m_AdUnlockModal);
}

void BuyModal::OpenBuyModal(const std::string& itemName, int itemCost, std::function<void()> buyAction,
                            std::function<void()> tempUnlockAction)
{
    Show();
    // A missing profile counts as being unable to pay.
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    const bool affordable = profile && profile->CanPlayerAffordPurchase(itemCost);
    if (m_BuyPanel)
        m_BuyPanel->SetActive(affordable);
    if (m_InsufficientFundsPanel)
        m_InsufficientFundsPanel->SetActive(!affordable);

    const auto* adverts = Advertising::VostrelAdvertController::s_Instance();
    const auto* daily = Data::DailyUnlockManager::s_Instance();
    const bool adsShown = adverts && adverts->AreAdsSupported();
    // A trial needs an action to run and no daily unlock already active; without a manager, none
    // counts as active.
    const bool trialOffered = tempUnlockAction && !(daily && daily->IsUnlockActive());
    for (const auto& button : m_AdUnlockButtons)
        if (button)
        {
            // Advert support decides whether the button is seen, the trial whether it can be
            // pressed. With adverts supported and an unlock active, it shows but stays disabled.
            button->gameObject().SetActive(adsShown);
            button->SetInteractable(trialOffered);
        }
    // Moved only after trialOffered has tested the parameter, and stored even when empty, so that
    // an earlier item's trial is not kept.
    UnlockAction = std::move(tempUnlockAction);

    if (affordable)
    {
        if (m_Description)
            m_Description->SetText(itemName);
        if (m_Cost)
            m_Cost->SetText(std::to_string(itemCost));
        m_CurrentCost = itemCost;
        BuyAction = std::move(buyAction);
    }
    else
    {
        // Nothing from an earlier opening may be bought through this one.
        BuyAction = nullptr;
        m_CurrentCost = 0;
        // With the default message, an item named "Star" at 500 reads "You cannot afford Star at
        // 500 gears."
        if (m_InsufficientFundsText)
            m_InsufficientFundsText->SetText(Engine::Format(m_InsufficientFundsMessage, itemName, itemCost));
    }
}

void BuyModal::BuyItem()
{
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    // Affordability is tested again here because the panel only reflects the balance at the time
    // of opening.
    if (BuyAction && profile && profile->CanPlayerAffordPurchase(m_CurrentCost))
    {
        // An exception from the action skips RemoveCurrency, and catching it lets the dialog still
        // close below.
        try
        {
            BuyAction();
            profile->RemoveCurrency(m_CurrentCost);
        }
        catch (const std::exception& error)
        {
            Engine::Log::Error(Engine::Format("Purchase failed, no gears taken: {0}", error.what()));
        }
    }
    CloseModal();
}

void BuyModal::OnAdToUnlockButtonClicked()
{
    if (!m_AdUnlockModal)
        return;
    // The first callback unlocks and closes; the second only logs, so the dialog stays open after
    // a failed advert.
    m_AdUnlockModal->ShowAdModal([this] { TempUnlockItem(); }, [this] { OnAdFailed(); });
}

void BuyModal::TempUnlockItem()
{
    if (UnlockAction)
        UnlockAction();
    CloseModal();
}

void BuyModal::OnAdFailed()
{
    Engine::Log::Debug("Ad playback failed.");
}

void BuyModal::CloseModal()
{
    if (m_BuyPanel)
        m_BuyPanel->SetActive(false);
    if (m_InsufficientFundsPanel)
        m_InsufficientFundsPanel->SetActive(false);
    // With the action gone, BuyItem can charge nothing until OpenBuyModal stores a new one.
    BuyAction = nullptr;
    Modal::CloseModal();
}
} // namespace Vostrel::UI
