#pragma once
// The prize screen: sells a game on the shooting range for the roll price, and offers the
// previewed decoration colour as today's trial for watching an advert.
#include "data/AdvertUnlockModal.h"
#include "map/SinglePlayerMapDetails.h"
#include "ui/Button.h"
#include "ui/Modal.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
class RouletteModal : public Modal
{
public:
    Engine::Ref<Engine::UI::Text> m_CurrencyPrompt;
    Engine::Ref<Engine::UI::Button> m_RollButton;
    Engine::Ref<Engine::UI::Button> m_UnlockButton;
    Engine::Ref<Modal> m_DecorationPanel;
    Map::SinglePlayerMapDetails m_ShootingRangeLevel;
    Engine::Ref<AdvertUnlockModal> m_AdUnlockModal;
    int m_RollPrice = 100;
    int m_PrizeIndex = -1;
    int m_PrizeColourIndex = -1;

    void Show() override { Show(-1, -1); }
    void Show(int itemIndex, int itemColour);

    void OnRollButtonClicked();
    void OnAcceptButtonClicked();
    void OnWatchAdvertClicked();

    void ApplyChangesAndClose();
    void UnlockPrizeDecoration();
    // Throws when the range cannot start (no range level, a network game already running).
    void GotoShootingRange();
    void UnlockTempItem();

    static void Reflect(Engine::Fields<RouletteModal>& f)
    {
        f.Base<Modal>()
            .Field("m_CurrencyPrompt", &RouletteModal::m_CurrencyPrompt)
            .Field("m_RollButton", &RouletteModal::m_RollButton)
            .Field("m_UnlockButton", &RouletteModal::m_UnlockButton)
            .Field("m_DecorationPanel", &RouletteModal::m_DecorationPanel)
            .Field("m_ShootingRangeLevel", &RouletteModal::m_ShootingRangeLevel)
            .Field("m_AdUnlockModal", &RouletteModal::m_AdUnlockModal)
            .Field("m_RollPrice", &RouletteModal::m_RollPrice);
    }

private:
    void RefreshRollButton();
};
} // namespace Vostrel::UI
