#pragma once
// Base of the single-player and shooting-range result screens: an optional retry button.
#include "ui/EndGameModal.h"

namespace Vostrel::UI
{
class OfflineEndGameModal : public EndGameModal
{
public:
    Engine::Ref<Engine::UI::Button> m_RetryButton; // optional

    static void Reflect(Engine::Fields<OfflineEndGameModal>& f);

    void Show() override;
    virtual void OnResetClick();
};
} // namespace Vostrel::UI
