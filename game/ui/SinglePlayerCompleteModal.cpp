/*
 * Builds the mission result from the finished rules processor and pays out newly earned rewards.
 * Show runs the base modal, collects the processor's objectives and hands them to SetUp, which
 * sets the title, sound and currency total, creates the rows and queues the newly unlocked ones.
 * DoAchievement then starts the first queued row, and that row's AchievementAnimComplete calls
 * DoAchievement again, so rows animate one after another in objective order. The profile receives
 * the rewards during SetUp, while the currency display catches up as the animations run.
 */
#include "ui/SinglePlayerCompleteModal.h"

#include "audio/MusicManager.h"
#include "audio/UIAudioManager.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "singleplayer/objectives/_Objective.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"
#include "ui/NumberDisplay.h"
#include "ui/RectTransform.h"
#include "ui/SinglePlayerCompleteModalAchievement.h"
#include "ui/Text.h"
#include "ui/UIAnimator.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SinglePlayerCompleteModal, "SinglePlayerCompleteModal");

namespace Vostrel::UI
{
using Rules::SinglePlayer::Objectives::_Objective;
using Rules::SinglePlayer::Objectives::LockState;

void SinglePlayerCompleteModal::Reflect(Engine::Fields<SinglePlayerCompleteModal>& f)
{
    f.Base<OfflineEndGameModal>()
        .Field("m_AchieveAnimationName", &SinglePlayerCompleteModal::m_AchieveAnimationName)
        .Field("m_AchievedAnimationName", &SinglePlayerCompleteModal::m_AchievedAnimationName)
        .Field("m_AchievementObjectsTemplate", &SinglePlayerCompleteModal::m_AchievementObjectsTemplate)
        .Field("m_PrimaryAchievementObjectsTemplate",
               &SinglePlayerCompleteModal::m_PrimaryAchievementObjectsTemplate)
        .Field("m_AchievementHeadingTemplate", &SinglePlayerCompleteModal::m_AchievementHeadingTemplate)
        .Field("m_MainPanel", &SinglePlayerCompleteModal::m_MainPanel)
        .Field("m_AchievementObjectsParent", &SinglePlayerCompleteModal::m_AchievementObjectsParent)
        .Field("m_CurrencyAmountDisplay", &SinglePlayerCompleteModal::m_CurrencyAmountDisplay)
        .Field("m_CurrencyDisplayObject", &SinglePlayerCompleteModal::m_CurrencyDisplayObject)
        .Field("m_FailedPanelHeight", &SinglePlayerCompleteModal::m_FailedPanelHeight)
        .Field("m_ContinueButtonPrompt", &SinglePlayerCompleteModal::m_ContinueButtonPrompt)
        .Field("m_ContinueButtonFailMessage", &SinglePlayerCompleteModal::m_ContinueButtonFailMessage)
        .Field("m_SuccessText", &SinglePlayerCompleteModal::m_SuccessText)
        .Field("m_FailText", &SinglePlayerCompleteModal::m_FailText);
}

void SinglePlayerCompleteModal::Show()
{
    OfflineEndGameModal::Show();
    // Stays null when the processor is of another type; SetUp is then skipped.
    m_SinglePlayerRulesProcessor =
        dynamic_cast<Rules::SinglePlayer::SinglePlayerRulesProcessor*>(m_RulesProcessor.Get());
    if (m_SinglePlayerRulesProcessor)
    {
        // Null instances are dropped here because SetUp dereferences its entries. Index 0 of what
        // remains is treated as the main objective.
        std::vector<_Objective*> live;
        for (const auto& objective : m_SinglePlayerRulesProcessor->objectiveInstances())
            if (objective)
                live.push_back(objective.Get());
        SetUp(live);
    }
    if (m_HasBeenSetUp)
        DoAchievement();
    else
        Engine::Log::Error("SPCompleteModal not set up!");
}

// Needs m_SinglePlayerRulesProcessor to be set first, as a null one counts as a failed mission.
void SinglePlayerCompleteModal::SetUp(const std::vector<_Objective*>& objectives)
{
    PointCanvasAtMainCamera();
    const bool success =
        m_SinglePlayerRulesProcessor && m_SinglePlayerRulesProcessor->missionSuccessfullyCompleted();
    SetTitleText(success ? m_SuccessText : m_FailText);
    if (Audio::MusicManager* music = Audio::MusicManager::s_Instance())
        music->StopMusic();
    if (Audio::UIAudioManager* sounds = Audio::UIAudioManager::s_Instance())
        success ? sounds->PlayVictorySound() : sounds->PlayFailureSound();
    Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    if (m_CurrencyDisplayObject)
        m_CurrencyDisplayObject->SetActive(success);
    if (success)
    {
        if (profile)
            profile->SetLastLevelSelected(-1);
        AddHeading("MAIN OBJECTIVE");
    }
    else if (m_ContinueButtonPrompt)
        m_ContinueButtonPrompt->SetText(m_ContinueButtonFailMessage);
    // Read before the loop, because SetUpCurrencyReward adds to the profile's total as it goes.
    // From here on this local carries the running total.
    int gears = profile ? profile->currency() : 0;
    if (m_CurrencyAmountDisplay)
        m_CurrencyAmountDisplay->SetTargetValue(gears, gears, 0);

    for (size_t i = 0; i < objectives.size(); ++i)
    {
        // Index 1 is the first bonus objective, so a mission with a single objective gets no bonus
        // heading.
        if (i == 1)
            AddHeading("BONUS OBJECTIVES");
        SinglePlayerCompleteModalAchievement* row = AddRow(*objectives[i], i == 0);
        if (!row)
            continue;
        if (!success)
        {
            // A failed mission lists only its main objective.
            row->SetToFailedState();
            // Keeps the width and replaces only the height: {800, 900} becomes {800, 600} with the
            // default m_FailedPanelHeight.
            if (auto* panel = m_MainPanel ? m_MainPanel->GetComponent<Engine::UI::RectTransform>() : nullptr)
                panel->SetSizeDelta({panel->sizeDelta().x, m_FailedPanelHeight});
            // Leaves before the lock state is looked at, so a failed mission pays nothing, even
            // for an objective that is newly unlocked.
            break;
        }
        const int reward = objectives[i]->currencyReward();
        switch (objectives[i]->lockState())
        {
        case LockState::NewlyUnlocked:
            m_AchievementsToPlay.emplace_back(row);
            // Each row gets the total as it stands before its own reward. With 100 in the profile
            // and new rewards of 50 and 30, the first row counts from 100 to 150 and the second
            // from 150 to 180.
            row->SetUpCurrencyReward(reward, m_CurrencyAmountDisplay.Get(), gears);
            gears += reward;
            break;
        // Plays at once and stays out of the queue, since its reward is not paid again.
        case LockState::PreviouslyUnlocked:
            row->AlreadyAchieved();
            if (row->animator())
                row->animator()->Play(m_AchievedAnimationName);
            break;
        case LockState::Locked:
            row->SetCurrencyRewardText(reward);
            break;
        }
    }
    m_HasBeenSetUp = true;
}

Engine::Transform* SinglePlayerCompleteModal::RowParent() const
{
    return m_AchievementObjectsParent ? &m_AchievementObjectsParent->transform() : nullptr;
}

void SinglePlayerCompleteModal::AddHeading(const std::string& text)
{
    if (!m_AchievementHeadingTemplate)
        return;
    Engine::GameObject& heading =
        world().Instantiate(m_AchievementHeadingTemplate->gameObject(), RowParent());
    heading.GetComponent<Engine::UI::Text>()->SetText(text);
}

SinglePlayerCompleteModalAchievement* SinglePlayerCompleteModal::AddRow(const _Objective& objective,
                                                                        bool main)
{
    const auto& rowTemplate = main ? m_PrimaryAchievementObjectsTemplate : m_AchievementObjectsTemplate;
    if (!rowTemplate)
        return nullptr;
    Engine::GameObject& go = world().Instantiate(rowTemplate->gameObject(), RowParent());
    auto* row = go.GetComponent<SinglePlayerCompleteModalAchievement>();
    if (row->textbox())
        row->textbox()->SetText(objective.objectiveDescription());
    m_Rows.emplace_back(row);
    return row;
}

void SinglePlayerCompleteModal::DoAchievement()
{
    // Starts one row and returns; the end of its animation brings the next call. A row without an
    // animator is dropped and the next one tried, because nothing would call back from it and the
    // queue would stall. An empty queue does nothing.
    while (!m_AchievementsToPlay.empty())
    {
        Engine::Ref<SinglePlayerCompleteModalAchievement> row = m_AchievementsToPlay.front();
        m_AchievementsToPlay.pop_front();
        if (row && row->animator())
        {
            row->animator()->Play(m_AchieveAnimationName);
            return;
        }
    }
}
} // namespace Vostrel::UI
