/*
 * Pointer clicks and the registered Press method share one check, so both routes meet the same
 * conditions before onClick fires.
 */
#include "ui/Button.h"

#include "scene/ComponentRegistry.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Button, "Button");
ENGINE_REGISTER_UI_METHOD(Engine::UI::Button, Press);

void Button::Press()
{
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&)
{
    Press();
}
} // namespace Engine::UI
