/*
 * Runs one objective row: what it displays and how its reward is counted in. The modal first puts
 * the row into a state, such as failed, already achieved or carrying a reward. For a newly
 * unlocked row SetUpCurrencyReward stores the amounts that StartCurrencyLerp later reads, so it
 * has to come first. The three registered methods are events of the row's animation, and
 * AchievementAnimComplete hands control back to the modal for the next row.
 */
#include "ui/SinglePlayerCompleteModalAchievement.h"

#include "audio/AudioSource.h"
#include "audio/UIAudioManager.h"
#include "data/PlayerDataManager.h"
#include "render/ParticleSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "ui/NumberDisplay.h"
#include "ui/SinglePlayerCompleteModal.h"
#include "ui/Text.h"
#include "ui/UIAnimator.h"
#include "ui/UIEvent.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SinglePlayerCompleteModalAchievement,
                          "SinglePlayerCompleteModalAchievement");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::SinglePlayerCompleteModalAchievement, StartCurrencyLerp);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::SinglePlayerCompleteModalAchievement, PlayStarsParticleSystem);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::SinglePlayerCompleteModalAchievement, AchievementAnimComplete);

namespace Vostrel::UI
{
void SinglePlayerCompleteModalAchievement::Reflect(Engine::Fields<SinglePlayerCompleteModalAchievement>& f)
{
    f.Field("m_Textbox", &SinglePlayerCompleteModalAchievement::m_Textbox)
        .Field("m_CurrencySystem", &SinglePlayerCompleteModalAchievement::m_CurrencySystem)
        .Field("m_StarsSystem", &SinglePlayerCompleteModalAchievement::m_StarsSystem)
        .Field("m_CurrencyTextbox", &SinglePlayerCompleteModalAchievement::m_CurrencyTextbox)
        .Field("m_Animator", &SinglePlayerCompleteModalAchievement::m_Animator)
        .Field("m_RedX", &SinglePlayerCompleteModalAchievement::m_RedX)
        .Field("m_MedalSound", &SinglePlayerCompleteModalAchievement::m_MedalSound);
}

void SinglePlayerCompleteModalAchievement::SetToFailedState()
{
    HideCoins();
    if (m_RedX)
        m_RedX->SetActive(true);
}

void SinglePlayerCompleteModalAchievement::SetUpCurrencyReward(int currencyReward,
                                                               NumberDisplay* playerCurrency,
                                                               int currentCurrency)
{
    m_CurrencyReward = currencyReward;
    m_PlayerCurrency = playerCurrency;
    // The starting total is stored now, because by the time the row animates the profile already
    // holds the rewards of all queued rows.
    m_CurrentCurrency = currentCurrency;
    SetCurrencyRewardText(currencyReward);
    // The payment does not wait for the animation, so it is made even if the row never plays.
    if (Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance())
        profile->AddCurrency(currencyReward);
}

void SinglePlayerCompleteModalAchievement::SetCurrencyRewardText(int amount)
{
    if (m_CurrencyTextbox)
        m_CurrencyTextbox->SetText(std::to_string(amount));
}

void SinglePlayerCompleteModalAchievement::HideCoins()
{
    if (m_CurrencyTextbox)
        m_CurrencyTextbox->gameObject().SetActive(false);
}

void SinglePlayerCompleteModalAchievement::AlreadyAchieved()
{
    HideCoins();
}

void SinglePlayerCompleteModalAchievement::StartCurrencyLerp()
{
    // With a total of 150 and a reward of 30, the shared display counts from 150 to 180 while the
    // row's own number counts from 30 down to 0, both over COUNT_SECONDS.
    if (m_PlayerCurrency)
        m_PlayerCurrency->SetTargetValue(m_CurrentCurrency, m_CurrentCurrency + m_CurrencyReward,
                                         COUNT_SECONDS);
    // The countdown needs a NumberDisplay on the same object as m_CurrencyTextbox; without one the
    // text stays as it was set.
    if (NumberDisplay* own = m_CurrencyTextbox ? m_CurrencyTextbox->GetComponent<NumberDisplay>() : nullptr)
        own->SetTargetValue(m_CurrencyReward, 0, COUNT_SECONDS);
    if (m_CurrencySystem)
        m_CurrencySystem->Play();
}

void SinglePlayerCompleteModalAchievement::PlayStarsParticleSystem()
{
    if (m_StarsSystem)
        m_StarsSystem->Play();
    if (auto* source = GetComponent<Engine::AudioSource>(); source && m_MedalSound)
        source->PlayOneShot(m_MedalSound);
}

void SinglePlayerCompleteModalAchievement::AchievementAnimComplete()
{
    // Finds the modal by walking up the hierarchy, so rows must be placed beneath it; otherwise
    // the queue stops here.
    if (auto* modal = GetComponentInParent<SinglePlayerCompleteModal>())
        modal->DoAchievement();
    if (Audio::UIAudioManager* sounds = Audio::UIAudioManager::s_Instance())
        sounds->PlayCoinSound();
}
} // namespace Vostrel::UI
