/*
 * Presents the result of a multiplayer match: leaderboard, rank award and a currency count-up,
 * while a countdown leads to the end of the game. Show starts the countdown and calls Setup, which
 * subscribes to the local tank's award and rank changes. Once a rank is known, SetupAwardDisplay
 * fills in the reward and starts a delay that Update counts down to CurrencyAnimation. Money is
 * assigned once, by whichever comes first of the server's Setup, the award event and the end of
 * the countdown.
 */
#include "ui/MultiplayerEndGameModal.h"

#include "audio/UIAudioManager.h"
#include "data/PlayerDataManager.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"
#include "match/rules/RulesProcessor.h"
#include "render/ParticleSystem.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "tank/TankManager.h"
#include "ui/EndGameCountDown.h"
#include "ui/LeaderboardUI.h"
#include "ui/NumberDisplay.h"
#include "ui/Text.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::MultiplayerEndGameModal, "MultiplayerEndGameModal");

namespace Vostrel::UI
{
void MultiplayerEndGameModal::Reflect(Engine::Fields<MultiplayerEndGameModal>& f)
{
    f.Base<EndGameModal>()
        .Field("m_AwardText", &MultiplayerEndGameModal::m_AwardText)
        .Field("m_AwardAmountText", &MultiplayerEndGameModal::m_AwardAmountText)
        .Field("m_CountDown", &MultiplayerEndGameModal::m_CountDown)
        .Field("m_CurrencyDisplay", &MultiplayerEndGameModal::m_CurrencyDisplay)
        .Field("m_RewardParticleSystem", &MultiplayerEndGameModal::m_RewardParticleSystem)
        .Field("m_RewardParent", &MultiplayerEndGameModal::m_RewardParent)
        .Field("m_Leaderboard", &MultiplayerEndGameModal::m_Leaderboard)
        .Field("m_DelayBeforeCurrencyAnim", &MultiplayerEndGameModal::m_DelayBeforeCurrencyAnim);
}

void MultiplayerEndGameModal::Show()
{
    EndGameModal::Show();
    // The reward stays hidden until SetupAwardDisplay has a rank to show.
    if (m_RewardParent)
        m_RewardParent->SetActive(false);
    if (m_CountDown)
        m_CountDown->StartCountDown(Rules::RulesProcessor::s_EndGameTime, [this] { FinishedCountDown(); });
    Setup();
}

void MultiplayerEndGameModal::Setup()
{
    m_GameManager = GameManager::s_Instance();
    GameSettings* settings = GameSettings::s_Instance();
    const Rules::ModeDetails* mode = settings ? settings->mode() : nullptr;
    if (mode && mode->rulesProcessor())
    {
        m_RulesProcessor = mode->rulesProcessor();
        m_RulesProcessor->SetGameManager(m_GameManager.Get());
    }
    m_LocalTank = m_GameManager ? m_GameManager->localPlayer() : nullptr;
    // The subscription is made before the server awards below, so a change raised by that award is
    // not missed.
    if (m_LocalTank)
        m_AwardHandler = m_LocalTank->awardCurrencyChanged.Add([this] { AwardTheCurrencyAndUnsubscribe(); });
    if (m_Leaderboard && m_RulesProcessor)
        m_Leaderboard->Setup(m_RulesProcessor->GetLeaderboardElements());
    if (m_GameManager && m_GameManager->isServer())
        AwardTheCurrency();
    // A rank above 0 is already decided and can be shown at once. Otherwise the display waits for
    // rankChanged, and m_UsedEvent records that there is a handler to remove.
    if (m_LocalTank && m_LocalTank->rank() > 0)
        SetupAwardDisplay();
    else if (m_LocalTank)
    {
        m_RankHandler = m_LocalTank->rankChanged.Add([this] { SetupAwardDisplay(); });
        m_UsedEvent = true;
    }
}

void MultiplayerEndGameModal::AwardTheCurrency()
{
    if (m_HasAwardedCurrency)
        return;
    // The flag is set before AssignMoney, because that call may raise the award event and lead
    // straight back here.
    m_HasAwardedCurrency = true;
    // The balance is read before the money is assigned, so the count-up starts from the old
    // amount. With 100 owned and an award of 50 the display runs from 100 to 150; read afterwards,
    // it would start too high.
    if (Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance())
        m_TotalCurrency = profile->currency();
    if (m_GameManager)
        m_GameManager->AssignMoney();
}

void MultiplayerEndGameModal::AwardTheCurrencyAndUnsubscribe()
{
    AwardTheCurrency();
    UnsubscribeAward();
}

void MultiplayerEndGameModal::SetupAwardDisplay()
{
    if (m_RewardParent)
        m_RewardParent->SetActive(true);
    // Without a local tank the rank is 0, which takes the failure sound and is also the rank
    // passed to the award lookups.
    const int rank = m_LocalTank ? m_LocalTank->rank() : 0;
    // The winner hears the fanfare, everyone else the fall.
    if (Audio::UIAudioManager* sounds = Audio::UIAudioManager::s_Instance())
        rank == 1 ? sounds->PlayVictorySound() : sounds->PlayFailureSound();
    if (m_RulesProcessor)
    {
        m_AwardCurrency = m_RulesProcessor->GetAwardAmount(rank);
        if (m_AwardText)
            m_AwardText->SetText(m_RulesProcessor->GetAwardText(rank));
        if (m_AwardAmountText)
            m_AwardAmountText->SetText(std::to_string(m_AwardCurrency));
    }
    // A negative total means that the balance has not been read yet, so it is taken from the
    // profile now.
    if (m_TotalCurrency < 0)
        if (Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance())
            m_TotalCurrency = profile->currency();
    // Start and target are equal, so the display holds the old balance until the delay is over.
    if (m_CurrencyDisplay)
        m_CurrencyDisplay->SetTargetValue(m_TotalCurrency, m_TotalCurrency, 0);
    m_DelayCounter = 0;
    m_IsDelaying = true;
    // The rank handler serves once; a later rank change would otherwise replay the sound and
    // restart the animation.
    if (m_UsedEvent)
        UnsubscribeRank();
}

void MultiplayerEndGameModal::Update()
{
    if (!m_IsDelaying)
        return;
    // Unscaled time lets the delay run out even when the game is paused behind the modal.
    m_DelayCounter += Engine::Time::unscaledDeltaTime();
    if (m_DelayCounter >= m_DelayBeforeCurrencyAnim)
    {
        // Cleared first, so the animation and its sound start once per delay.
        m_IsDelaying = false;
        CurrencyAnimation();
    }
}

void MultiplayerEndGameModal::CurrencyAnimation()
{
    if (m_CurrencyDisplay)
        m_CurrencyDisplay->SetTargetValue(m_TotalCurrency, m_TotalCurrency + m_AwardCurrency, 1.5f);
    if (m_RewardParticleSystem)
        m_RewardParticleSystem->Play();
    if (Audio::UIAudioManager* sounds = Audio::UIAudioManager::s_Instance())
        sounds->PlayCoinSound();
}

void MultiplayerEndGameModal::FinishedCountDown()
{
    // The manager is fetched again because the countdown may end long after Setup stored it.
    m_GameManager = GameManager::s_Instance();
    // This covers the case where neither the server path nor the award event has run, and it comes
    // before CompleteGame so that the money is assigned while the game still stands.
    AwardTheCurrency();
    if (m_GameManager && m_GameManager->rulesProcessor())
        m_GameManager->rulesProcessor()->CompleteGame();
}

void MultiplayerEndGameModal::UnsubscribeAward()
{
    // The tank can be gone before the modal, so it is tested before its event is touched. The
    // handle is zeroed in either case, and a second call then removes nothing.
    if (m_LocalTank && m_AwardHandler)
        m_LocalTank->awardCurrencyChanged.Remove(m_AwardHandler);
    m_AwardHandler = 0;
}

void MultiplayerEndGameModal::UnsubscribeRank()
{
    if (m_LocalTank && m_RankHandler)
        m_LocalTank->rankChanged.Remove(m_RankHandler);
    m_RankHandler = 0;
    m_UsedEvent = false;
}

void MultiplayerEndGameModal::OnDestroy()
{
    // Both handlers capture this modal, so neither may stay on a tank that outlives it.
    UnsubscribeAward();
    UnsubscribeRank();
}
} // namespace Vostrel::UI
