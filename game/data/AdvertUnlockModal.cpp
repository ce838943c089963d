/*
 * Keeps the two callbacks of the current offer and hands them to the advert controller when the
 * button is clicked. ShowAdModal has to come first, since it replaces the pair left by any earlier
 * offer.
 */
#include "data/AdvertUnlockModal.h"

#include "core/Log.h"
#include "data/VostrelAdvertController.h"
#include "scene/ComponentRegistry.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::AdvertUnlockModal, "AdvertUnlockModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::AdvertUnlockModal, OnAdButtonClicked);

namespace Vostrel::UI
{
void AdvertUnlockModal::ShowAdModal(std::function<void()> onSuccess, std::function<void()> onFailure)
{
    m_AdvertSuccess = std::move(onSuccess);
    m_AdvertFailed = std::move(onFailure);
    Show();
}

void AdvertUnlockModal::OnAdButtonClicked()
{
    // Without a controller neither callback is called here; the modal closes either way.
    if (auto* controller = Advertising::VostrelAdvertController::s_Instance())
        controller->StartAdvert(m_AdvertSuccess, m_AdvertFailed, nullptr);
    else
        Engine::Log::Warning("[adverts] no VostrelAdvertController in this run; the advert offer is closed");
    CloseModal();
}
} // namespace Vostrel::UI
