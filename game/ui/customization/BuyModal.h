#pragma once
// The purchase dialog: the item and its price when the player can pay, a "cannot afford"
// notice otherwise, and the advert offer of a one-day trial where adverts exist.
#include "data/AdvertUnlockModal.h"
#include "ui/Button.h"
#include "ui/Modal.h"
#include "ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace Vostrel::UI
{
class BuyModal : public Modal
{
public:
    Engine::Ref<Engine::GameObject> m_BuyPanel;
    Engine::Ref<Engine::GameObject> m_InsufficientFundsPanel;
    Engine::Ref<Engine::UI::Text> m_Description;
    Engine::Ref<Engine::UI::Text> m_Cost;
    Engine::Ref<Engine::UI::Text> m_InsufficientFundsText;
    std::vector<Engine::Ref<Engine::UI::Button>> m_AdUnlockButtons;
    std::string m_InsufficientFundsMessage =
        "You cannot afford {0} at {1} gears. Play more games to collect gears.";
    Engine::Ref<AdvertUnlockModal> m_AdUnlockModal;
    int m_CurrentCost = 0;
    std::function<void()> BuyAction;
    std::function<void()> UnlockAction;

    static void Reflect(Engine::Fields<BuyModal>& f);

    void OpenBuyModal(const std::string& itemName, int itemCost, std::function<void()> buyAction,
                      std::function<void()> tempUnlockAction);
    // The buy button. The item is handed over before the gears are taken: an item that cannot be
    // handed over (a tank an older save has no entry for) costs nothing.
    void BuyItem();
    void OnAdToUnlockButtonClicked();
    void TempUnlockItem();
    void OnAdFailed();
    void CloseModal() override;
};
} // namespace Vostrel::UI
