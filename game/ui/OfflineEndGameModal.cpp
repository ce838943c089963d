/*
 * Adds a retry path to the end-of-game modal. Show leaves the retry button disabled, and a derived
 * screen that offers a retry enables it afterwards; OnResetClick then restarts the game and closes
 * the modal.
 */
#include "ui/OfflineEndGameModal.h"

#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "singleplayer/rules/OfflineRulesProcessor.h"
#include "ui/Button.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::OfflineEndGameModal, "OfflineEndGameModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::OfflineEndGameModal, OnResetClick);

namespace Vostrel::UI
{
void OfflineEndGameModal::Reflect(Engine::Fields<OfflineEndGameModal>& f)
{
    f.Base<EndGameModal>().Field("m_RetryButton", &OfflineEndGameModal::m_RetryButton);
}

void OfflineEndGameModal::Show()
{
    EndGameModal::Show();
    if (m_RetryButton)
        m_RetryButton->SetInteractable(false);
}

void OfflineEndGameModal::OnResetClick()
{
    // With any other kind of rules processor, or none, the click just closes the modal.
    if (auto* offline = dynamic_cast<Rules::SinglePlayer::OfflineRulesProcessor*>(m_RulesProcessor.Get()))
        offline->ResetGame();
    CloseModal();
}
} // namespace Vostrel::UI
