/*
 * Forwards a click on the button to the in-game options menu.
 */
#include "ui/PauseButton.h"

#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/InGameOptionsMenu.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::PauseButton, "PauseButton");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::PauseButton, ShowMenu);

namespace Vostrel::UI
{
void PauseButton::Reflect(Engine::Fields<PauseButton>& f)
{
    f.Field("m_Button", &PauseButton::m_Button);
}

void PauseButton::ShowMenu()
{
    // The menu is looked up on click and then kept; if none exists yet, the next click looks
    // again.
    if (!m_Menu)
        m_Menu = InGameOptionsMenu::s_Instance();
    if (m_Menu)
        m_Menu->OnOptionsClicked();
}
} // namespace Vostrel::UI
