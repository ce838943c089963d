#pragma once
// The menu's customisation panel: the player's name, tank, decoration and colour, stored in
// the profile only by OK; a tank the player lacks can be bought here.
#include "ui/InputField.h"
#include "ui/customization/BuyModal.h"
#include "ui/customization/SkinColourSelector.h"
#include "ui/customization/TankSelector.h"

namespace Vostrel::UI
{
class LobbyCustomization : public TankSelector
{
public:
    Engine::Ref<Engine::UI::Text> m_TankDescription;
    Engine::Ref<Engine::UI::Text> m_Cost;
    Engine::Ref<Engine::GameObject> m_LockedPanel;
    Engine::Ref<Engine::UI::Button> m_OkButton;
    Engine::Ref<Engine::UI::InputField> m_PlayerNameInput;
    Engine::Ref<BuyModal> m_BuyModal;
    Engine::Ref<SkinColourSelector> m_SkinColourSelection;

    static void Reflect(Engine::Fields<LobbyCustomization>& f);

    void UpdateTankStats(int index) override;
    void OKButton();
    void OnBackClicked();
    void OnRewardedVideoClicked();
    void TryBuyCurrentTank();
    void BuyCurrentTank();
    void TempUnlockTank();
    bool currentTankLocked() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void RefreshColourSelector();
    void ShowDefaultPanel();
};
} // namespace Vostrel::UI
