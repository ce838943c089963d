#pragma once
// The menu's info popup and default page, reached from the lobby screens: through the main
// menu where there is one, else straight through the scene's info popup.
#include "scene/World.h"

#include <functional>
#include <string>

namespace Vostrel::UI::MenuPopup
{
// With a button, pressing it runs onButton (if any) and closes the popup; without one the
// back key is blocked while it shows.
void Show(Engine::World& world, const std::string& text, bool withButton,
          std::function<void()> onButton = nullptr);
void Hide(Engine::World& world);
// "Connecting...", its button leaving the game (and browsing again with reconnect).
void ShowConnecting(Engine::World& world, bool reconnectMatchmakingClient);
// The main menu's default page; without a menu, `closing` is hidden.
void ShowDefaultPanel(Engine::GameObject& closing);
// Network trouble while a lobby screen shows: the default page, the message with its close
// button, then the network game ends.
void LeaveNetworkGame(Engine::GameObject& closing, const std::string& message);
} // namespace Vostrel::UI::MenuPopup
