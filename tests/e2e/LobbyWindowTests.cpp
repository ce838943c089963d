// The menu's online screens in a real (offscreen) window, played by a UI script while a
// headless vostrel joins the match it creates; the screenshots are checked for what a player
// must see.
#include "NetGameFixture.h"
#include "match/rules/PlayerColorProvider.h"
#include "matchmaking/MatchmakerClient.h"
#include "render/ImageFile.h"
#include "support/ImageShare.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using Engine::Render::Image;

using Engine::Testing::Share;

std::function<bool(const uint8_t*)> Near(int r, int g, int b, int tolerance = 4)
{
    return [=](const uint8_t* p)
    {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    };
}

// The palette colour the pixel shows, or -1.
int PaletteIndex(const uint8_t* p)
{
    const auto& palette = Vostrel::UI::PlayerColorProvider::m_Colors;
    for (size_t i = 0; i < palette.size(); ++i)
        if (Near(int(std::lround(palette[i].r * 255)), int(std::lround(palette[i].g * 255)),
                 int(std::lround(palette[i].b * 255)))(p))
            return static_cast<int>(i);
    return -1;
}

class LobbyWindow : public Engine::Testing::NetGameFixture
{
};
} // namespace

TEST_F(LobbyWindow, CreateAMatchMeetAGuestInTheLobbyAndStartIt)
{
    const std::string url = StartMatchmaker();
    // Two matches of other players, so the list shows its alternating rows.
    Engine::Matchmaking::MatchmakerClient others(url);
    int listed = 0;
    for (const char* name : {"|FFA| Ann", "|TDM| Cid"})
        others.CreateMatch(name, 4, true, 7000,
                           [&](bool ok, const std::string&, const auto&) { listed += ok; });
    ASSERT_TRUE(Engine::Testing::WaitUntil(
        [&]
        {
            others.Poll();
            return listed == 2;
        },
        5));

    const std::string shots = m_Dir.path().string();
    m_Dir.Write("play.ui", "wait-for Menu/Panels/Home/Buttons/Customise 15\n"
                           "wait 0.8\n"
                           "press Menu/Panels/Home/Buttons/Customise\n"
                           "wait 2\n"
                           "screenshot " +
                               shots +
                               "/customise.png\n"
                               "wait 0.1\n"
                               "press Menu/Panels/Customise/Back\n"
                               "wait 0.3\n"
                               "press Menu/Panels/Home/Buttons/FindGame\n"
                               "wait-for Menu/Panels/ServerList/Online/Rows/ServerEntryRow(Clone) 10\n"
                               "wait 0.3\n"
                               "screenshot " +
                               shots +
                               "/list.png\n"
                               "wait 0.1\n"
                               "press Menu/Panels/ServerList/Back\n"
                               "wait 1.5\n"
                               "press Menu/Panels/Home/Buttons/CreateGame\n"
                               "wait 0.3\n"
                               "type Menu/Panels/CreateGame/MatchName/Input Bob\n"
                               "press Menu/Panels/CreateGame/Mode/Next\n"
                               "press Menu/Panels/CreateGame/Map/Next\n"
                               "press Menu/Panels/CreateGame/Map/Previous\n"
                               "press Menu/Panels/CreateGame/Create\n"
                               "wait-for Menu/Panels/Lobby/Players/Content/Player1 20\n"
                               "wait-for Menu/Panels/Lobby/Players/Content/Player1/ReadyLabel 20\n"
                               "wait 0.5\n"
                               "screenshot " +
                               shots +
                               "/lobby.png\n"
                               "wait 0.1\n"
                               "press Menu/Panels/Lobby/Players/Content/Player0/Ready\n"
                               "wait-for Tank(Clone) 30\n"
                               "wait 1\n");
    // The guest looks for the match by the name the script lists it under.
    Start("guest", {"--join", "--matchmaker", url, "--match", "|LMS| Bob"}, 90);
    Engine::Testing::Process game({Engine::Testing::VostrelExe(), "--window", "1280x720", "--scene",
                                   "LobbyScene", "--data-dir", shots + "/data", "--matchmaker", url,
                                   "--ui-script", shots + "/play.ui"},
                                  m_Dir.path() / "game");
    ASSERT_EQ(game.Wait(120), 0) << game.Output() << "\n--- guest ---\n" << m_Devices.back()->Output();

    using Engine::Render::ReadPng;
    const Image customise = ReadPng(m_Dir.path() / "customise.png");
    ASSERT_EQ(customise.width, 1280);
    // The preview image spans (170, 220)-(610, 580): the stage's backdrop and the tank inside it.
    EXPECT_GT(Share(customise, 170, 220, 610, 580, Near(51, 61, 84, 6)), 0.3f) << "the preview's backdrop";
    EXPECT_GT(Share(customise, 250, 300, 530, 520, [](const uint8_t* p) { return p[0] > 200 && p[1] > 200; }),
              0.05f)
        << "the tank's light hull inside the image";
    EXPECT_LT(Share(customise, 620, 220, 700, 580, Near(51, 61, 84, 6)), 0.01f) << "nothing of it outside";

    const Image list = ReadPng(m_Dir.path() / "list.png");
    // Rows from y 219, 52 high with 4 between; the free part between name and seats (x 478-504)
    // is plain (the online page takes the left of the screen, the local section the right).
    EXPECT_GT(Share(list, 478, 225, 504, 265, Near(255, 255, 255, 1)), 0.95f) << "the first row is white";
    EXPECT_GT(Share(list, 478, 281, 504, 321, Near(240, 240, 240, 1)), 0.95f) << "the second row is grey 240";

    const Image lobby = ReadPng(m_Dir.path() / "lobby.png");
    EXPECT_GT(Share(lobby, 20, 300, 90, 600, Near(23, 51, 43, 3)), 0.95f) << "the lobby panel's colour";
    // Each row's tag (x 114-130) shows its player's palette colour, one different from the other.
    const int host = PaletteIndex(lobby.At(122, 221));
    const int guest = PaletteIndex(lobby.At(122, 285));
    EXPECT_GE(host, 0) << "the host's tag shows a player colour";
    EXPECT_GE(guest, 0) << "the guest's tag shows a player colour";
    EXPECT_NE(host, guest);
    EXPECT_EQ(PaletteIndex(lobby.At(164, 221)), host) << "the host's own colour button shows the same colour";
    EXPECT_GT(Share(lobby, 116, 200, 128, 242, [&](const uint8_t* p) { return PaletteIndex(p) == host; }),
              0.95f);
}
