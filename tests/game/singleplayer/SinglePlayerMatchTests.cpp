// Whole single-player games on a one-player headless host over the game's own content and a
// temporary data directory: a mission won by scripted driving, and a prize shot in the range.
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "game/support/HostMatch.h"
#include "map/SinglePlayerMapList.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"
#include "scene/Clock.h"
#include "scene/Content.h"
#include "singleplayer/Crate.h"
#include "singleplayer/CrateManager.h"
#include "singleplayer/objectives/_Collector.h"
#include "singleplayer/rules/ShootingRangeRulesProcessor.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"
#include "support/TempDir.h"
#include "tank/TankHealth.h"
#include "tank/TankManager.h"
#include "tank/TankMovement.h"
#include "tank/TankShooting.h"
#include "ui/StartGameModal.h"

#include <gtest/gtest.h>

namespace
{
using namespace Vostrel;
using VostrelTest::HostMatch;

// Into the level's scene as the level selector does: the level's own rules, one local player.
void EnterLevel(HostMatch& host, const Map::SinglePlayerMapDetails& level, int listIndex)
{
    // The level's own rules go into the mode unchanged, so the checks made later on
    // host.Match().rulesProcessor() concern the level's kind of rules.
    Rules::ModeDetails mode(level.name(), level.description(), level.rulesProcessor());
    // A listIndex of 0 or more names a place in the settings' own level list. A negative one, as
    // the range passes, hands over the level itself, since that level comes from another list
    // asset.
    if (listIndex >= 0)
        host.settings().SetupSinglePlayer(listIndex, mode);
    else
        host.settings().SetupSinglePlayer(level, mode);
    // Port 0 asks the system for a free port, so test runs side by side do not fight over one.
    host.net().SetNetworkPort(0);
    host.net().SetServerBindAddress("127.0.0.1");
    host.net().StartSinglePlayerMode(nullptr);
    // The scene change waits until the one local player is seated and initialised. ASSERT_TRUE
    // needs a function returning void, which is why these helpers report nothing back.
    ASSERT_TRUE(
        host.RunUntil([&] { return host.Players().size() == 1 && host.Players()[0]->m_Initialized; }));
    host.net().ProgressToGameScene();
    ASSERT_TRUE(host.RunUntil([&] { return GameManager::s_Instance() && GameManager::Tanks().size() == 1; }));
}

// Entered, past the briefing if the level has one, and playing.
void StartLevel(HostMatch& host, const Map::SinglePlayerMapDetails& level, int listIndex)
{
    EnterLevel(host, level, listIndex);
    // The cast gives null for rules of another kind, and the briefing part is then skipped.
    auto* rules = dynamic_cast<const Rules::SinglePlayer::OfflineRulesProcessor*>(level.rulesProcessor());
    if (rules && rules->startGameModal())
    {
        // The level waits, frozen, behind its briefing.
        host.RunFor(1);
        EXPECT_NE(host.Match().state(), GameState::Playing);
        EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
        // The wait inside counts fixed frames, not scaled game time, so the press gets through
        // although timeScale is 0.
        ASSERT_TRUE(host.PressBriefingStart());
        EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    }
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }, 5));
}

// Plays the first level on one host, then opens a second host on the same data directory to see
// what was saved.
TEST(SinglePlayerMatch, ScriptedDrivingWinsTheFirstLevelAndItsMedalsUnlockTheSecond)
{
    // Declared outside the inner block so that the directory outlives the first host and the
    // second can read it.
    Engine::Testing::TempDir root;
    const std::filesystem::path data = root.path() / "data";
    // Copied out as a number because the level list is reached through the first host, which is
    // gone when the value is compared.
    int secondRequires = 0;
    {
        HostMatch host(data);
        const Map::SinglePlayerMapList& levels = *host.settings().m_SinglePlayerMapList;
        secondRequires = levels[1].medalCountRequired();
        // The new profile has to start short of the requirement, or the last check of the test
        // would prove nothing.
        EXPECT_LT(Data::PlayerDataManager::s_Instance()->GetTotalMedalCount(), secondRequires);
        StartLevel(host, levels[0], 0);
        auto* rules =
            dynamic_cast<Rules::SinglePlayer::SinglePlayerRulesProcessor*>(host.Match().rulesProcessor());
        ASSERT_NE(rules, nullptr);
        Engine::GameObject* stop = host.world().Find("StopZone");
        ASSERT_NE(stop, nullptr);
        TankControllers::TankManager& tank = host.Tank(0);
        // The driver: full stick over the first canteen, clear of the others, then to the stop.
        const glm::vec3 course[] = {{-8, 0, -6}, {0, 0, -6}, stop->transform().position()};
        size_t leg = 0;
        // RunUntil calls this before every frame, so it steers as a side effect and answers
        // whether the match is over.
        auto drive = [&]
        {
            glm::vec3 to = course[leg] - tank.transform().position();
            to.y = 0;
            // Within 0.6 of a point the next leg begins, but the last index is never passed: with
            // three points leg stops at 2. This frame still steers by the old point, the next one
            // by the new.
            if (glm::length(to) < 0.6f && leg + 1 < std::size(course))
                ++leg;
            tank.movement()->SetDesiredMovementDirection(glm::vec2(to.x, to.z));
            return rules->matchOver();
        };
        ASSERT_TRUE(host.RunUntil(drive, 40)) << "the tank never reached the stop location";
        // The static_cast checks nothing, so the collector must stay the second objective of the
        // first level.
        auto& collector =
            static_cast<const Rules::SinglePlayer::Objectives::_Collector&>(*rules->objectiveInstances()[1]);
        EXPECT_EQ(collector.collected(), 1) << "the canteen driven over, picked up through its trigger";
        EXPECT_EQ(host.world().Find("Canteen1"), nullptr) << "a picked-up canteen is gone";
        EXPECT_TRUE(rules->missionSuccessfullyCompleted());
        // The rules report the end first and the match state may follow some frames later, hence
        // the wait.
        ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::PostGame; }, 5));
    }
    HostMatch reloaded(data);
    auto& profile = *Data::PlayerDataManager::s_Instance();
    // The main objective and the 60 s bonus; two canteens were left lying.
    EXPECT_EQ(profile.GetLevelData("sp_dune_run").objectivesAchieved, (std::vector<bool>{true, false, true}));
    EXPECT_GE(profile.GetTotalMedalCount(), secondRequires) << "the second level is open now";
}

// Uses EnterLevel rather than StartLevel, because StartLevel expects the frozen wait and presses
// START itself.
TEST(SinglePlayerMatch, WithNoOneToPressStartTheBriefingStartsTheLevelAtOnce)
{
    // As in a headless run without a UI script.
    struct Restore
    {
        // The flag is static and would carry over into later tests. The destructor puts it back
        // even when an ASSERT leaves the test early.
        ~Restore() { UI::StartGameModal::s_StartAtOnce = false; }
    } restore;
    UI::StartGameModal::s_StartAtOnce = true;
    // Made before the host so that the messages logged while the level loads are caught too.
    Engine::LogCapture log;
    HostMatch host;
    EnterLevel(host, (*host.settings().m_SinglePlayerMapList)[0], 0);
    ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }, 5));
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(log.Contains("the level starts at once"));
    // The modal must exist and be inactive: the briefing was made and then closed, not left out.
    ASSERT_NE(host.Match().startGameModal(), nullptr);
    EXPECT_FALSE(host.Match().startGameModal()->activeSelf());
}

TEST(SinglePlayerMatch, ABriefingTemplateWithoutItsScreenLetsTheLevelPlay)
{
    Engine::LogCapture log;
    HostMatch host;
    const auto& level = (*host.settings().m_SinglePlayerMapList)[0];
    auto* rules = dynamic_cast<Rules::SinglePlayer::OfflineRulesProcessor*>(level.rulesProcessor());
    ASSERT_NE(rules, nullptr);
    // Swapped before the level is entered, so the rules find a template that has no StartGameModal
    // on it when the briefing is due.
    rules->m_StartGameModal = &host.world().content().Template("ui/BriefingHeading");
    EnterLevel(host, level, 0);
    EXPECT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::Playing; }, 5))
        << "a level whose briefing cannot show would wait for ever";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "'BriefingHeading' has no StartGameModal"));
}

// Shoots until the rules hand out a prize, takes it, and looks for it in the profile through a
// second host.
TEST(SinglePlayerMatch, TheRangeTankFiresUntilACrateBreaksAndTakingThePrizeSavesIt)
{
    Engine::Testing::TempDir root;
    const std::filesystem::path data = root.path() / "data";
    std::string prizeId;
    int colour = -1;
    {
        HostMatch host(data);
        const auto& range =
            host.world().content().AssetAs<Map::SinglePlayerMapList>("match/ShootingRangeLevel")[0];
        StartLevel(host, range, -1);
        auto* rules =
            dynamic_cast<Rules::SinglePlayer::ShootingRangeRulesProcessor*>(host.Match().rulesProcessor());
        ASSERT_NE(rules, nullptr);
        TankControllers::TankManager& tank = host.Tank(0);
        EXPECT_TRUE(tank.health()->invulnerable());
        auto* crates = SinglePlayer::CrateManager::s_Instance();
        ASSERT_NE(crates, nullptr);
        ASSERT_FALSE(crates->crates().empty());

        // The gunner: aims at the nearest crate, charges for a moment and lets go, again and again.
        float held = 0;
        // One round lasts about a second: the trigger is held for the first 0.6 s, some 36 frames,
        // then released for the rest until held passes 1.0 and starts again from 0.
        auto shoot = [&]
        {
            SinglePlayer::Crate* nearest = nullptr;
            // The crates are searched afresh each frame, so the aim never rests on a pointer kept
            // from an earlier one. With no crate left nearest stays null and the aim is not
            // touched.
            for (SinglePlayer::Crate* crate : crates->crates())
                if (!nearest ||
                    glm::distance(crate->transform().position(), tank.transform().position()) <
                        glm::distance(nearest->transform().position(), tank.transform().position()))
                    nearest = crate;
            // The ground under it: a shell that meets the crate on its way bursts there.
            if (nearest)
                tank.shooting()->SetDesiredFirePosition(nearest->transform().position() * glm::vec3(1, 0, 1));
            held += HostMatch::kFrame;
            tank.shooting()->SetFireIsHeld(held < 0.6f);
            if (held > 1.0f)
                held = 0;

            return rules->matchOver();
        };
        ASSERT_TRUE(host.RunUntil(shoot, 90)) << "no crate broke";
        ASSERT_NE(rules->prize(), nullptr);
        // The id and the colour are copied out because the prize pointer should not be used once
        // the first host has gone.
        prizeId = rules->prize()->id;
        colour = rules->prizeColourId();
        // Checked before CompleteGame, so the unlock seen after the reload can only have come from
        // taking the prize.
        EXPECT_FALSE(Data::PlayerDataManager::s_Instance()->IsColourUnlockedForDecoration(
            Data::TankDecorationLibrary::s_Instance()->GetIndexForDecoration(*rules->prize()), colour));
        ASSERT_TRUE(host.RunUntil([&] { return host.Match().state() == GameState::PostGame; }, 5));
        rules->CompleteGame();
        host.RunFor(1);
    }
    HostMatch reloaded(data);
    auto* library = Data::TankDecorationLibrary::s_Instance();
    // The index is looked up again by id in the second host's library. It stays -1 when the id is
    // not there, which the ASSERT below catches before the index is used.
    int index = -1;
    for (int d = 0; d < library->GetNumberOfDefinitions(); ++d)
        if (library->GetDecorationForIndex(d).id == prizeId)
            index = d;
    ASSERT_GE(index, 0);
    EXPECT_TRUE(Data::PlayerDataManager::s_Instance()->IsDecorationUnlocked(index));
    EXPECT_TRUE(Data::PlayerDataManager::s_Instance()->IsColourUnlockedForDecoration(index, colour));
}
} // namespace
