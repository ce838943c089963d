/*
 * Declares the end-of-match modal that extends EndGameModal with an award, a currency count-up and
 * a countdown. Show, Update and OnDestroy hook into the base class, while the private fields carry
 * state from one call to the next: a delay timer, flags for what has already happened, the two
 * amounts and two event handles.
 */
#pragma once
// The multiplayer result: the standings, the local player's rank award counted into their
// gears, and a countdown after which the host leaves the match for everyone.
#include "core/Event.h"
#include "ui/EndGameModal.h"

namespace Engine
{
// Forward declarations are enough here because the class holds these types through Engine::Ref; a
// source file that calls into them needs their full headers.
class GameObject;
class ParticleSystem;
} // namespace Engine

namespace Vostrel
{
class GameManager;
namespace TankControllers
{
class TankManager;
}
} // namespace Vostrel

namespace Vostrel::UI
{
class EndGameCountDown;
class LeaderboardUI;
class NumberDisplay;

class MultiplayerEndGameModal : public EndGameModal
{
public:
    Engine::Ref<Engine::UI::Text> m_AwardText;
    Engine::Ref<Engine::UI::Text> m_AwardAmountText;
    Engine::Ref<EndGameCountDown> m_CountDown;
    Engine::Ref<NumberDisplay> m_CurrencyDisplay;
    Engine::Ref<Engine::ParticleSystem> m_RewardParticleSystem;
    Engine::Ref<Engine::GameObject> m_RewardParent;
    Engine::Ref<LeaderboardUI> m_Leaderboard;
    float m_DelayBeforeCurrencyAnim = 2;

    static void Reflect(Engine::Fields<MultiplayerEndGameModal>& f);

    void Show() override;
    virtual void Setup();
    void AwardTheCurrency();
    void AwardTheCurrencyAndUnsubscribe();
    void SetupAwardDisplay();
    void CurrencyAnimation();
    void FinishedCountDown();

    int awardCurrency() const { return m_AwardCurrency; }
    int totalCurrency() const { return m_TotalCurrency; }

    void Update() override;

protected:
    void OnDestroy() override;

private:
    void UnsubscribeAward();
    void UnsubscribeRank();

    Engine::Ref<GameManager> m_GameManager;
    Engine::Ref<TankControllers::TankManager> m_LocalTank;
    float m_DelayCounter = 0;
    bool m_IsDelaying = false;
    bool m_UsedEvent = false;
    bool m_HasAwardedCurrency = false;
    int m_AwardCurrency = 0;
    // Starts at -1 rather than 0, so totalCurrency() can tell "no total stored yet" from a real
    // total of zero.
    int m_TotalCurrency = -1;
    Engine::EventHandle m_AwardHandler = 0, m_RankHandler = 0;
};
} // namespace Vostrel::UI
