/*
 * Presents the prize drawn by the shooting range rules and sells another draw. Show runs the base
 * screen, swaps the music for a victory sound, then sets up the retry offer, the prize and the
 * confetti. The rules processor supplies the prize and its colour, while the player's profile
 * decides whether the retry can be paid for, both when the screen opens and when the button is
 * clicked.
 */
#include "ui/ShootingRangeEndGameModal.h"

#include "audio/MusicManager.h"
#include "audio/UIAudioManager.h"
#include "data/PlayerDataManager.h"
#include "render/Material.h"
#include "render/ParticleSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "singleplayer/rules/ShootingRangeRulesProcessor.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UIAnimator.h"
#include "ui/UIEvent.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::ShootingRangeEndGameModal, "ShootingRangeEndGameModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::ShootingRangeEndGameModal, OnResetClick);

namespace Vostrel::UI
{
using Rules::SinglePlayer::ShootingRangeRulesProcessor;

void ShootingRangeEndGameModal::Reflect(Engine::Fields<ShootingRangeEndGameModal>& f)
{
    f.Base<OfflineEndGameModal>()
        .Field("m_Label", &ShootingRangeEndGameModal::m_Label)
        .Field("m_PreviewImage", &ShootingRangeEndGameModal::m_PreviewImage)
        .Field("m_ColourSwatch", &ShootingRangeEndGameModal::m_ColourSwatch)
        .Field("m_CostMessageLabel", &ShootingRangeEndGameModal::m_CostMessageLabel)
        .Field("m_Animator", &ShootingRangeEndGameModal::m_Animator)
        .Field("m_ConfettiParticleSystems", &ShootingRangeEndGameModal::m_ConfettiParticleSystems)
        .Field("m_RerollCost", &ShootingRangeEndGameModal::m_RerollCost);
}

void ShootingRangeEndGameModal::Show()
{
    // Has to come first: the base disables the retry button, and OfferRetry below may enable it
    // again.
    OfflineEndGameModal::Show();
    if (Audio::MusicManager* music = Audio::MusicManager::s_Instance())
        music->StopMusic();
    if (Audio::UIAudioManager* sounds = Audio::UIAudioManager::s_Instance())
        sounds->PlayVictorySound();
    OfferRetry();
    ShowPrize();
    for (const auto& confetti : m_ConfettiParticleSystems)
        if (confetti)
            confetti->Play();
}

void ShootingRangeEndGameModal::OfferRetry()
{
    // Under other rules the button stays disabled, as the base Show left it.
    if (!dynamic_cast<ShootingRangeRulesProcessor*>(m_RulesProcessor.Get()) || !m_RetryButton)
        return;
    if (m_CostMessageLabel)
        m_CostMessageLabel->SetText(std::to_string(m_RerollCost));
    const Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    // Without a profile there is no balance to charge, so the retry is not offered.
    m_RetryButton->SetInteractable(profile && profile->CanPlayerAffordPurchase(m_RerollCost));
}

void ShootingRangeEndGameModal::ShowPrize()
{
    auto* range = dynamic_cast<ShootingRangeRulesProcessor*>(m_RulesProcessor.Get());
    const Data::TankDecorationDefinition* prize = range ? range->prize() : nullptr;
    // With no prize the label, picture and swatch keep their contents and the animation does not
    // play.
    if (!prize)
        return;
    const int colour = range->prizeColourId();
    if (m_Label)
        m_Label->SetText(prize->name);
    if (m_PreviewImage)
    {
        // A decoration without a picture of its own keeps the template's prize box.
        if (prize->preview)
            m_PreviewImage->SetTexture(prize->preview);
        // Scaled to zero here so the picture is not seen at full size before the animation starts.
        m_PreviewImage->transform().SetLocalScale(glm::vec3(0));
    }
    // The colour id indexes the prize's materials: with three of them, 0 to 2 are accepted, while
    // -1, 3 or an empty slot leaves the swatch as it was.
    if (m_ColourSwatch && colour >= 0 && colour < static_cast<int>(prize->availableMaterials.size()) &&
        prize->availableMaterials[colour])
        m_ColourSwatch->SetColor(prize->availableMaterials[colour]->color());
    // The animation grows the preview from nothing.
    if (m_Animator)
        m_Animator->Play(REWARD_ANIMATION);
}

void ShootingRangeEndGameModal::OnResetClick()
{
    // The profile floors gears at zero, so an unaffordable retry would come nearly free.
    Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    // Asked again at the click, as the balance may have changed since OfferRetry enabled the
    // button.
    if (!profile || !profile->CanPlayerAffordPurchase(m_RerollCost))
        return;
    // The cost is taken before the base call, which resets the game and closes this modal.
    profile->RemoveCurrency(m_RerollCost);
    OfflineEndGameModal::OnResetClick();
}
} // namespace Vostrel::UI
