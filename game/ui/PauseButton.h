#pragma once
// The HUD's pause button: opens the in-game options menu.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

namespace Engine::UI
{
class Button;
}

namespace Vostrel::UI
{
class InGameOptionsMenu;

class PauseButton : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Button> m_Button;

    static void Reflect(Engine::Fields<PauseButton>& f);

    void ShowMenu();

private:
    Engine::Ref<InGameOptionsMenu> m_Menu;
};
} // namespace Vostrel::UI
