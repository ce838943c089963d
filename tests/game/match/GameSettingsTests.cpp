/*
 * Pins down how a host's choice of map and mode is stored, announced and reset. A fresh HostMatch
 * per test supplies the settings object, so no choice leaks from one test to the next. Choices go
 * in by list index or as ready-made details, and the tests read back the index, the details and
 * the score target derived from the mode. Listeners on the change events show when an announcement
 * happens relative to the stored values.
 */
#include "game/support/HostMatch.h"
#include "match/GameSettings.h"
#include "match/rules/PlayerColorProvider.h"
#include "networking/NetworkManager.h"
#include "networking/NetworkPlayer.h"

#include <gtest/gtest.h>

using namespace Vostrel;
using VostrelTest::HostMatch;

TEST(GameSettingsChoice, EveryMapAssignmentIsAnnouncedAgainEvenForTheSameMap)
{
    HostMatch host;
    GameSettings& settings = host.settings();
    std::vector<std::string> seen;
    // Records one id per announcement, so a setter that skipped an unchanged index would leave a
    // single entry here.
    settings.mapChanged.Add([&](const Map::MapDetails& map) { seen.push_back(map.id()); });
    settings.SetMapIndex(2);
    settings.SetMapIndex(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"glacier", "glacier"}));
    EXPECT_EQ(settings.mapIndex(), 2);
}

TEST(GameSettingsChoice, ScoreTargetFollowsTheModeAndListenersSeeTheOldOne)
{
    HostMatch host;
    GameSettings& settings = host.settings();
    int targetSeenByListener = -1;
    // Reads the target while the mode change is being announced, which fixes the order: listeners
    // run before the new target is stored.
    settings.modeChanged.Add([&](const Rules::ModeDetails&)
                             { targetSeenByListener = settings.scoreTarget(); });
    struct Case
    {
        int index;
        const char* id;
        int target;
    };
    int previous = settings.scoreTarget();
    // Going to lms, the listener still sees the starting target; going on to ffa it sees 5 while
    // the setting ends at 20. The last case returns to lms to show that its target is set again on
    // a repeat visit.
    for (Case c : {Case{1, "lms", 5}, Case{0, "ffa", 20}, Case{2, "tdm", 20}, Case{1, "lms", 5}})
    {
        settings.SetModeIndex(c.index);
        EXPECT_EQ(settings.mode()->id(), c.id);
        EXPECT_EQ(settings.modeIndex(), c.index);
        EXPECT_EQ(settings.scoreTarget(), c.target) << c.id;
        EXPECT_EQ(targetSeenByListener, previous) << c.id;
        previous = c.target;
    }
}

TEST(GameSettingsChoice, ChoosingAModeAgainForgetsTheColoursHandedOut)
{
    HostMatch host;
    GameSettings& settings = host.settings();
    settings.SetModeIndex(0);
    // The cast to a reference throws std::bad_cast if mode 0 ever gets another kind of provider.
    auto& provider =
        dynamic_cast<UI::PlayerColorProvider&>(settings.mode()->rulesProcessor()->GetColorProvider());
    Networking::NetworkPlayer* player =
        host.world().CreateGameObject("P").AddComponent<Networking::NetworkPlayer>();
    provider.ServerGetColor(*player);
    // Proves that a colour was in use, otherwise the empty check after choosing the mode again
    // would prove nothing.
    ASSERT_EQ(provider.colorsInUse().size(), 1u);
    settings.SetModeIndex(0);
    EXPECT_TRUE(provider.colorsInUse().empty());
}

TEST(GameSettingsChoice, ASinglePlayerSetupGivenDirectlyHasNoListIndices)
{
    HostMatch host;
    GameSettings& settings = host.settings();
    settings.SetMapIndex(1);
    settings.SetModeIndex(1);
    // A copy of a list entry still counts as given directly: the index becomes -1 and is not
    // looked up from the map.
    Map::MapDetails range = (*settings.m_MapList)[0];
    settings.SetupSinglePlayer(range, Rules::ModeDetails("Range", "Shoot crates"));
    EXPECT_EQ(settings.mapIndex(), -1);
    EXPECT_EQ(settings.modeIndex(), -1);
    EXPECT_EQ(settings.mode()->modeName(), "Range");
    EXPECT_EQ(settings.scoreTarget(), 0);

    settings.SetupSinglePlayer(1, Rules::ModeDetails("Level", "A level"));
    EXPECT_EQ(settings.mapIndex(), 1);
    EXPECT_EQ(settings.map()->id(), "sp_convoy_ambush");
    EXPECT_EQ(settings.modeIndex(), -1);
}

TEST(GameSettingsChoice, SinglePlayerFollowsTheNetworkGameTypeNotTheMode)
{
    HostMatch host;
    GameSettings& settings = host.settings();
    settings.SetModeIndex(0);
    for (auto [type, expected] : {std::pair{Networking::NetworkGameType::Singleplayer, true},
                                  std::pair{Networking::NetworkGameType::Direct, false},
                                  std::pair{Networking::NetworkGameType::Matchmaking, false}})
    {
        host.net().SetGameType(type);
        EXPECT_EQ(settings.isSinglePlayer(), expected);
    }
}

TEST(GameSettingsChoice, AnIndexOutsideTheListsIsAnError)
{
    HostMatch host;
    // Glacier sits at index 2 and 3 is already refused, so the valid map range ends there. The -1
    // that modeIndex() reports for a directly given mode is not accepted as input either.
    EXPECT_THROW(host.settings().SetMapIndex(3), Engine::IndexError);
    EXPECT_THROW(host.settings().SetModeIndex(-1), Engine::IndexError);
}
