#pragma once
// A pressable control; onClick runs on a click while interactable, or when code calls Press().
#include "ui/Selectable.h"
#include "ui/UIEvent.h"

namespace Engine::UI
{
class Button final : public Selectable, public IPointerClickHandler
{
public:
    UIEvent<> onClick;

    // Acts as a click: nothing happens while the button is inactive or not interactable.
    void Press();
    void OnPointerClick(PointerEventData& data) override;

    static void Reflect(Fields<Button>& f) { f.Base<Selectable>().Field("m_OnClick", &Button::onClick); }
};
} // namespace Engine::UI
