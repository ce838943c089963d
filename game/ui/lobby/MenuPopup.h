#pragma once
// The menu's info popup, reached from the lobby screens.
#include "scene/World.h"

#include <functional>
#include <string>

namespace Vostrel::UI::MenuPopup
{
inline const std::string CONNECTING = "Connecting...";

// With a button, pressing it runs onButton (if any) and closes the popup; without one the
// back key is blocked while it shows.
void Show(Engine::World& world, const std::string& text, bool withButton,
          std::function<void()> onButton = nullptr);
void Hide(Engine::World& world);
} // namespace Vostrel::UI::MenuPopup
