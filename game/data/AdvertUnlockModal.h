#pragma once
// Offers an unlock for watching an advert; the callbacks say how the advert went.
#include "ui/Modal.h"

#include <functional>

namespace Vostrel::UI
{
class AdvertUnlockModal : public Modal
{
public:
    std::function<void()> m_AdvertSuccess;
    std::function<void()> m_AdvertFailed;

    void ShowAdModal(std::function<void()> onSuccess, std::function<void()> onFailure);
    // The screen's watch button.
    void OnAdButtonClicked();

    static void Reflect(Engine::Fields<AdvertUnlockModal>& f) { f.Base<Modal>(); }
};
} // namespace Vostrel::UI
