/*
 * Checks how the two colour providers share out colours among players. The palette provider starts
 * at a random colour, moves on to the next free one and keeps a list of those in use. The team
 * provider alternates newcomers between two teams and refuses a change that would leave one team
 * empty. Both look at the colour a player wears, so each answer has to be stored on the player
 * before the next request.
 */
#include "core/Random.h"
#include "match/rules/PlayerColorProvider.h"
#include "match/rules/TeamColorProvider.h"
#include "networking/NetworkPlayer.h"
#include "support/WorldFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Vostrel;
using Vostrel::Networking::NetworkPlayer;

namespace
{
class ColorProviders : public Engine::Testing::WorldFixture
{
protected:
    NetworkPlayer& NewPlayer()
    {
        Engine::GameObject& go = world().CreateGameObject("Player");
        return *go.AddComponent<NetworkPlayer>();
    }
    // Asks for a colour and wears it, as the lobby does.
    static Engine::Color Ask(UI::IColorProvider& provider, NetworkPlayer& player)
    {
        // The provider finds the colour to release or the team to leave from this field, so it
        // must hold the last answer.
        player.m_PlayerColor = provider.ServerGetColor(player);
        return player.m_PlayerColor;
    }
    // Gives the colour's place in the palette, or the palette's size, 9, for a colour that is not
    // in it.
    static int PaletteIndex(const Engine::Color& c)
    {
        const auto& palette = UI::PlayerColorProvider::m_Colors;
        return static_cast<int>(std::find(palette.begin(), palette.end(), c) - palette.begin());
    }
};
} // namespace

TEST_F(ColorProviders, ALonePlayerAskingAgainCyclesThroughAllNinePaletteColoursInOrder)
{
    for (uint32_t seed : {1u, 7u, 1234u})
    {
        // The starting colour is random, so several seeds are tried; fixing them makes a failure
        // repeatable.
        Engine::Random::Seed(seed);
        UI::PlayerColorProvider provider;
        NetworkPlayer& ann = NewPlayer();
        std::vector<int> seen;
        // Ten requests go once round the nine colours and back to the first: starting at 7, the
        // indices run 7, 8, 0, 1 and so on to 6, then 7 again.
        for (int i = 0; i < 10; ++i)
            seen.push_back(PaletteIndex(Ask(provider, ann)));
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], (seen[i - 1] + 1) % 9) << "seed " << seed << " step " << i;
        EXPECT_EQ(seen[9], seen[0]) << "after nine asks the first colour comes round again";
        EXPECT_EQ(provider.colorsInUse().size(), 1u) << "asking again releases the colour worn";
    }
}

TEST_F(ColorProviders, PlayerColoursSkipTheOnesInUseUntilReset)
{
    UI::PlayerColorProvider provider;
    NetworkPlayer& ann = NewPlayer();
    NetworkPlayer& bea = NewPlayer();
    int a = PaletteIndex(Ask(provider, ann));
    // Bea starts right before Ann's colour as often as chance allows; she never gets it.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(PaletteIndex(Ask(provider, bea)), a);
    // Twenty-one requests leave two colours in use, one for each player, because Bea's old colour
    // is released whenever she asks again.
    EXPECT_EQ(provider.colorsInUse().size(), 2u);
    provider.Reset();
    EXPECT_TRUE(provider.colorsInUse().empty());
}

TEST_F(ColorProviders, WithEveryPaletteColourTakenAPlayerStillGetsOne)
{
    UI::PlayerColorProvider provider;
    std::vector<NetworkPlayer*> players;
    // Nine players use up the nine colours, so the tenth has no free one left.
    for (int i = 0; i < 9; ++i)
    {
        players.push_back(&NewPlayer());
        Ask(provider, *players.back());
    }
    NetworkPlayer& late = NewPlayer();
    Engine::LogCapture log;
    // An index below 9 means a real palette colour, which the late player has to share with
    // someone; the provider logs that it ran out.
    EXPECT_LT(PaletteIndex(Ask(provider, late)), 9);
    EXPECT_TRUE(log.Contains("every palette colour is in use"));
}

TEST_F(ColorProviders, TeamNewcomersAlternateBetweenTheTeams)
{
    for (uint32_t seed : {3u, 99u})
    {
        Engine::Random::Seed(seed);
        UI::TeamColorProvider provider;
        provider.SetupColors({Engine::Color::red, Engine::Color::blue});
        std::vector<Engine::Color> got;
        for (int i = 0; i < 4; ++i)
            got.push_back(Ask(provider, NewPlayer()));
        // The first team is random, so the players are compared with each other and not with a
        // fixed colour.
        EXPECT_FALSE(got[0] == got[1]);
        EXPECT_TRUE(got[0] == got[2]);
        EXPECT_TRUE(got[1] == got[3]);
    }
}

TEST_F(ColorProviders, TeamChangesNeverPutEveryoneOnOneTeam)
{
    struct Case
    {
        const char* name;
        std::vector<int> teams; // the teams worn before the last player asks
        int asking;
        int expected; // the team the asking player wears afterwards
    };
    const std::vector<Engine::Color> colours = {Engine::Color::red, Engine::Color::blue};
    // The change is judged by the teams it would leave. With 0, 1, 1 the first player's move would
    // make it 1, 1, 1 and is refused; with 0, 0, 1 the second player's move gives 0, 1, 1 and is
    // allowed. A lone player may switch, as there is no other team to empty.
    for (const Case& c : {Case{"lone player switches freely", {0}, 0, 1},
                          Case{"one of two may not join the other", {0, 1}, 0, 0},
                          Case{"the only red may not join the blues", {0, 1, 1}, 0, 0},
                          Case{"leaving a team of two is allowed", {0, 0, 1}, 1, 1},
                          Case{"moving a pair's member keeps a mix", {1, 1, 0, 0}, 2, 1}})
    {
        UI::TeamColorProvider provider;
        provider.SetupColors(colours);
        std::vector<NetworkPlayer*> players;
        for (int team : c.teams)
        {
            players.push_back(&NewPlayer());
            // Asking makes the player known to the provider, but the team it gives depends on
            // chance and order. The next line overwrites it with the team the case needs.
            provider.ServerGetColor(*players.back()); // registers, order = player index
            players.back()->m_PlayerColor = colours[static_cast<size_t>(team)];
        }
        Engine::Color after = Ask(provider, *players[static_cast<size_t>(c.asking)]);
        EXPECT_TRUE(after == colours[static_cast<size_t>(c.expected)]) << c.name;
    }
}
