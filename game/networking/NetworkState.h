#pragma once
#include <cstdint>

namespace Vostrel::Networking
{
// The state of the network game.
enum class NetworkState : int32_t
{
    Inactive = 0,
    Pregame = 1,
    Connecting = 2,
    InLobby = 3,
    InGame = 4,
};

enum class NetworkGameType : int32_t
{
    Matchmaking = 0,
    Direct = 1,
    Singleplayer = 2,
};

// A scene change waiting for the loading screen.
enum class SceneChangeMode : int32_t
{
    None = 0,
    Game = 1,
    Menu = 2,
};
} // namespace Vostrel::Networking
