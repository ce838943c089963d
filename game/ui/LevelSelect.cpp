/*
 * Drives the single-player level panel. OnEnable reads the medal total, picks a starting index and
 * calls AssignByIndex, which fills the preview, background and text from the level at that index
 * and branches on whether it is locked. m_CurrentIndex and m_TotalMedalCount decide both what is
 * displayed and whether the level may start. Starting stores the level's mode in the game settings
 * before asking the network manager for the game scene.
 */
#include "ui/LevelSelect.h"

#include "core/Format.h"
#include "core/Log.h"
#include "data/PlayerDataManager.h"
#include "map/SinglePlayerMapList.h"
#include "match/GameSettings.h"
#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "singleplayer/SinglePlayerRulesProcessor.h"
#include "singleplayer/objectives/_Objective.h"
#include "ui/MainMenuUI.h"
#include "ui/TextCase.h"
#include "ui/UIEvent.h"

#include <algorithm>

using Vostrel::UI::LevelSelect;

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LevelSelect, "LevelSelect");
ENGINE_REGISTER_UI_METHOD(LevelSelect, OnStartClick);
ENGINE_REGISTER_UI_METHOD(LevelSelect, OnBackClick);
ENGINE_REGISTER_UI_METHOD(LevelSelect, OnLockClicked);

namespace Vostrel::UI
{
using Data::PlayerDataManager;
using Map::SinglePlayerMapDetails;

namespace
{
// The objective templates of a level's rules; none for rules of another kind.
std::vector<Rules::SinglePlayer::Objectives::_Objective*> ObjectivesOf(const SinglePlayerMapDetails& level)
{
    // A null rules processor also fails the cast and gives an empty list.
    if (auto* rules = dynamic_cast<Rules::SinglePlayer::SinglePlayerRulesProcessor*>(level.rulesProcessor()))
        return rules->objectives();
    return {};
}

bool HasAchievedEntry(const std::vector<bool>& entries)
{
    // An empty record gives false, so a level without entries counts as not achieved.
    return std::find(entries.begin(), entries.end(), true) != entries.end();
}
} // namespace

void LevelSelect::Reflect(Engine::Fields<LevelSelect>& f)
{
    f.Base<Select>()
        .Field("m_MapList", &LevelSelect::m_MapList)
        .Field("m_NullImage", &LevelSelect::m_NullImage)
        .Field("m_BgImage", &LevelSelect::m_BgImage)
        .Field("m_SnowBgColour", &LevelSelect::m_SnowBgColour)
        .Field("m_DesertBgColour", &LevelSelect::m_DesertBgColour)
        .Field("m_LevelName", &LevelSelect::m_LevelName)
        .Field("m_Description", &LevelSelect::m_Description)
        .Field("m_MedalCount", &LevelSelect::m_MedalCount)
        .Field("m_MedalRequirementText", &LevelSelect::m_MedalRequirementText)
        .Field("m_StartGame", &LevelSelect::m_StartGame)
        .Field("m_MapPreview", &LevelSelect::m_MapPreview)
        .Field("m_AchievementsParent", &LevelSelect::m_AchievementsParent)
        .Field("m_PrimaryAchievedTemplate", &LevelSelect::m_PrimaryAchievedTemplate)
        .Field("m_AchievedTemplate", &LevelSelect::m_AchievedTemplate)
        .Field("m_UnachievedTemplate", &LevelSelect::m_UnachievedTemplate)
        .Field("m_LockOverlay", &LevelSelect::m_LockOverlay);
}

void LevelSelect::Awake()
{
    m_ListLength = m_MapList ? m_MapList->Count() : 0;
}

void LevelSelect::OnEnable()
{
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    // Must come before GetStartIndex and AssignByIndex, which compare this total with the levels'
    // requirements. Without a profile it is 0, so just the levels that require no medals are open.
    m_TotalMedalCount = profile ? profile->GetTotalMedalCount() : 0;
    if (m_MedalCount)
        m_MedalCount->SetText(std::to_string(m_TotalMedalCount));
    const int last = profile ? profile->lastLevelSelected() : -1;
    // A remembered index of 0 or more wins, even for a locked level; a negative one means nothing
    // is remembered and the start is worked out.
    m_CurrentIndex = last >= 0 ? last : GetStartIndex();
    HandleBounds();
    AssignByIndex();
}

int LevelSelect::GetStartIndex() const
{
    if (!m_MapList || m_MapList->Count() == 0)
        return 0;
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    const int count = m_MapList->Count();
    // Both tests run level by level, so the first match decides. With requirements 0, 3, 6, 9 and
    // 5 medals, and objectives achieved in the first two, index 2 is locked and the answer is 1;
    // with nothing achieved in the first, the answer is 0 at once.
    for (int i = 0; i < count; ++i)
    {
        const SinglePlayerMapDetails& level = (*m_MapList)[i];
        // At index 0 the max keeps the result from becoming -1. With requirements 0, 3, 6 and 5
        // medals the locked level is the last, so 2 itself is returned if the first two have
        // achievements.
        if (level.medalCountRequired() > m_TotalMedalCount)
            return i == count - 1 ? i : std::max(i - 1, 0);
        if (!profile || !HasAchievedEntry(profile->GetLevelData(level.id()).objectivesAchieved))
            return i;
    }
    return count - 1;
}

bool LevelSelect::IsLocked(int index) const
{
    // A missing list or an index outside it counts as locked, which keeps the lookup below within
    // range.
    if (!m_MapList || index < 0 || index >= m_MapList->Count())
        return true;
    // Holding exactly the required number unlocks: 5 of 5 is open, 4 of 5 is not.
    return m_TotalMedalCount < (*m_MapList)[index].medalCountRequired();
}

const SinglePlayerMapDetails* LevelSelect::selectedLevel() const
{
    // Callers must handle null, which covers an empty list as well as an index out of range.
    if (!m_MapList || m_CurrentIndex < 0 || m_CurrentIndex >= m_MapList->Count())
        return nullptr;
    return &(*m_MapList)[m_CurrentIndex];
}

void LevelSelect::AssignByIndex()
{
    const SinglePlayerMapDetails* level = selectedLevel();
    if (!level)
    {
        ShowNothing();
        return;
    }
    // Saved before the lock test, so a locked level is remembered too when the player pages to it.
    if (PlayerDataManager* profile = PlayerDataManager::s_Instance())
        profile->SetLastLevelSelected(m_CurrentIndex);
    // Old icons go first because ShowLocked adds none; otherwise the previous level's medals would
    // stay on a locked one.
    ClearMedals();
    SetImage(*level);
    if (m_BgImage)
        m_BgImage->SetColor(level->effectsGroup() == Map::MapEffectsGroup::Snow ? m_SnowBgColour
                                                                                : m_DesertBgColour);
    if (IsLocked(m_CurrentIndex))
        ShowLocked(*level);
    else
        ShowUnlocked(*level);
}

void LevelSelect::ShowNothing()
{
    ClearMedals();
    if (m_LevelName)
        m_LevelName->SetText("");
    if (m_Description)
        m_Description->SetText("");
    if (m_LockOverlay)
        m_LockOverlay->SetActive(false);
    if (m_StartGame)
        m_StartGame->SetInteractable(false);
}

void LevelSelect::SetImage(const SinglePlayerMapDetails& level)
{
    if (!m_MapPreview)
        return;
    if (level.image())
    {
        m_MapPreview->SetTexture(level.image());
        return;
    }
    // With no fallback either, the preview keeps the texture it had.
    if (!m_NullImage)
    {
        Engine::Log::Error("Missing NULL image");
        return;
    }
    Engine::Log::Warning("MISSING IMAGE - SETTING TO NULL IMAGE");
    m_MapPreview->SetTexture(m_NullImage);
}

void LevelSelect::ShowLocked(const SinglePlayerMapDetails& level)
{
    // The real name is withheld, and numbering starts at 1: index 4 reads "5. LOCKED".
    if (m_LevelName)
        m_LevelName->SetText(ToUpperInvariant(Engine::Format("{0}. {1}", m_CurrentIndex + 1, LOCKED_NAME)));
    if (m_Description)
        m_Description->SetText(Engine::Format(LOCKED_DESCRIPTION, level.medalCountRequired()));
    if (m_LockOverlay)
        m_LockOverlay->SetActive(true);
    if (m_MedalRequirementText)
        m_MedalRequirementText->SetText(std::to_string(level.medalCountRequired()));
    if (m_StartGame)
        m_StartGame->SetInteractable(false);
}

void LevelSelect::ShowUnlocked(const SinglePlayerMapDetails& level)
{
    if (m_LockOverlay)
        m_LockOverlay->SetActive(false);
    if (m_LevelName)
        m_LevelName->SetText(ToUpperInvariant(Engine::Format("{0}. {1}", m_CurrentIndex + 1, level.name())));
    if (m_Description)
        m_Description->SetText(level.description());
    if (m_StartGame)
        m_StartGame->SetInteractable(true);
    ShowMedals(level);
}

void LevelSelect::ClearMedals()
{
    if (!m_AchievementsParent)
        return;
    // Detached at once so the new icons are the only children from here on.
    const std::vector<Engine::Transform*> icons = m_AchievementsParent->children();
    // The list is a copy, since detaching an icon changes the parent's children while the loop
    // runs.
    for (Engine::Transform* icon : icons)
    {
        icon->SetParent(nullptr, false);
        icon->gameObject().SetActive(false);
        world().Destroy(icon->gameObject());
    }
}

void LevelSelect::ShowMedals(const SinglePlayerMapDetails& level)
{
    PlayerDataManager* profile = PlayerDataManager::s_Instance();
    if (!profile || !m_AchievementsParent)
        return;
    const auto objectives = ObjectivesOf(level);
    // A reference into the profile, so filling an empty record below changes the profile's data.
    // With three objectives it becomes three false entries, shown as three unachieved icons.
    std::vector<bool>& achieved = profile->GetLevelData(level.id()).objectivesAchieved;
    if (achieved.empty())
        achieved.assign(objectives.size(), false);
    for (size_t i = 0; i < achieved.size(); ++i)
    {
        // Entries beyond the level's objectives (an older layout) show as bonus medals.
        const bool primary = i < objectives.size() && objectives[i] && objectives[i]->isPrimaryObjective();
        const Engine::Ref<Engine::GameObject>& icon =
            !achieved[i] ? m_UnachievedTemplate : (primary ? m_PrimaryAchievedTemplate : m_AchievedTemplate);
        if (icon)
            world().Instantiate(*icon, m_AchievementsParent.Get());
    }
}

void LevelSelect::OnStartClick()
{
    const SinglePlayerMapDetails* level = selectedLevel();
    // The lock is tested here as well, apart from the button's own disabled state.
    if (!level || IsLocked(m_CurrentIndex))
        return;
    const Rules::ModeDetails mode(level->name(), level->description(), level->rulesProcessor());
    if (GameSettings* settings = GameSettings::s_Instance())
        settings->SetupSinglePlayer(m_CurrentIndex, mode);
    if (auto* net = Networking::NetworkManager::s_Instance())
        net->ProgressToGameScene();
}

void LevelSelect::OnBackClick()
{
    // Each step is skipped by itself if its singleton is absent, so the panel change does not
    // depend on a network manager.
    if (auto* net = Networking::NetworkManager::s_Instance())
        net->Disconnect();
    if (auto* menu = MainMenuUI::s_Instance())
        menu->ShowDefaultPanel();
}

void LevelSelect::OnLockClicked()
{
    if (auto* menu = MainMenuUI::s_Instance())
        menu->ShowInfoPopup(LOCK_EXPLANATION, nullptr);
}
} // namespace Vostrel::UI
