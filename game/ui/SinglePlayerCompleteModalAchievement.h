#pragma once
// One objective row of the mission result: its text, its gear reward with coins, or a red X.
// Its animation's events count the reward into the gear display and start the next row.
#include "audio/AudioClip.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

namespace Engine
{
class GameObject;
class ParticleSystem;
namespace UI
{
class Text;
class UIAnimator;
} // namespace UI
} // namespace Engine

namespace Vostrel::UI
{
class NumberDisplay;

class SinglePlayerCompleteModalAchievement : public Engine::Behaviour
{
public:
    static constexpr float COUNT_SECONDS = 0.75f;

    Engine::Ref<Engine::UI::Text> m_Textbox;
    Engine::Ref<Engine::ParticleSystem> m_CurrencySystem;
    Engine::Ref<Engine::ParticleSystem> m_StarsSystem;
    Engine::Ref<Engine::UI::Text> m_CurrencyTextbox;
    Engine::Ref<Engine::UI::UIAnimator> m_Animator;
    Engine::Ref<Engine::GameObject> m_RedX;
    // Rung on the row's own audio source as its medal lands (optional).
    Engine::Ref<Engine::AudioClip> m_MedalSound;

    static void Reflect(Engine::Fields<SinglePlayerCompleteModalAchievement>& f);

    Engine::UI::Text* textbox() const { return m_Textbox.Get(); }
    Engine::UI::UIAnimator* animator() const { return m_Animator.Get(); }

    void SetToFailedState();
    // Pays the reward into the profile now; the animation shows it arriving.
    void SetUpCurrencyReward(int currencyReward, NumberDisplay* playerCurrency, int currentCurrency);
    void SetCurrencyRewardText(int amount);
    void HideCoins();
    void AlreadyAchieved();

    // ---- animation events ----
    void StartCurrencyLerp();
    void PlayStarsParticleSystem();
    void AchievementAnimComplete();

private:
    int m_CurrencyReward = 0;
    Engine::Ref<NumberDisplay> m_PlayerCurrency;
    int m_CurrentCurrency = 0;
};
} // namespace Vostrel::UI
