/*
 * Holds an on/off state mirrored in the mark graphic's alpha, which Awake syncs with the initial
 * value; clicks go through SetIsOn and so notify listeners.
 */
#include "ui/Toggle.h"

#include "scene/ComponentRegistry.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Toggle, "Toggle");
ENGINE_REGISTER_UI_METHOD(Engine::UI::Toggle, SetIsOn);

void Toggle::Awake()
{
    Selectable::Awake();
    UpdateMark();
}

void Toggle::UpdateMark()
{
    if (Graphic* g = m_Graphic.Get())
        g->SetCanvasAlpha(m_IsOn ? 1.0f : 0.0f);
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    m_IsOn = on;
    UpdateMark();
}

void Toggle::SetIsOn(bool on)
{
    if (on == m_IsOn)
        return;
    SetIsOnWithoutNotify(on);
    // Raised after the state and mark are updated, so listeners read the new value.
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (isActiveAndEnabled() && IsInteractable())
        SetIsOn(!m_IsOn);
}
} // namespace Engine::UI
