#pragma once
// The shooting range's result: the prize decoration in its colour, taken with continue, or
// traded for another draw with a paid retry.
#include "ui/OfflineEndGameModal.h"

#include <vector>

namespace Engine
{
class ParticleSystem;
namespace UI
{
class Image;
class UIAnimator;
} // namespace UI
} // namespace Engine

namespace Vostrel::UI
{
class ShootingRangeEndGameModal : public OfflineEndGameModal
{
public:
    static inline const std::string REWARD_ANIMATION = "Reward";

    Engine::Ref<Engine::UI::Text> m_Label;
    Engine::Ref<Engine::UI::Image> m_PreviewImage;
    Engine::Ref<Engine::UI::Image> m_ColourSwatch;
    Engine::Ref<Engine::UI::Text> m_CostMessageLabel;
    Engine::Ref<Engine::UI::UIAnimator> m_Animator;
    std::vector<Engine::Ref<Engine::ParticleSystem>> m_ConfettiParticleSystems;
    int m_RerollCost = 50;

    static void Reflect(Engine::Fields<ShootingRangeEndGameModal>& f);

    void Show() override;
    void OnResetClick() override;

private:
    void OfferRetry();
    void ShowPrize();
};
} // namespace Vostrel::UI
