#include "ui/lobby/MenuPopup.h"

#include "scene/GameObject.h"
#include "ui/LobbyInfoPanel.h"

namespace Vostrel::UI::MenuPopup
{
void Show(Engine::World& world, const std::string& text, bool withButton, std::function<void()> onButton)
{
    if (LobbyInfoPanel* popup = world.FindObjectOfType<LobbyInfoPanel>(true))
        popup->Display(text, std::move(onButton), withButton);
}

void Hide(Engine::World& world)
{
    if (LobbyInfoPanel* popup = world.FindObjectOfType<LobbyInfoPanel>(true))
        popup->gameObject().SetActive(false);
}
} // namespace Vostrel::UI::MenuPopup
