/*
 * Tracks press, hover and selection as plain flags and turns them into one tint. The pointer
 * handlers only record state; the colour changes when UpdateTint next runs.
 */
#include "ui/Selectable.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/CanvasGroup.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Selectable, "Selectable");

void Selectable::Awake()
{
    if (!m_TargetGraphic)
        m_TargetGraphic = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const
{
    return m_Interactable && GroupStateOf(gameObject()).interactable;
}

void Selectable::OnDisable()
{
    m_Pressed = false;
    m_Hovered = false;
    m_Selected = false;
    // Must follow the resets, or the graphic would keep its pressed or highlighted colour while
    // disabled.
    UpdateTint();
}

void Selectable::OnPointerDown(PointerEventData&)
{
    // A press that starts while interaction is off is not recorded, even if interaction returns
    // before release.
    m_Pressed = IsInteractable();
}
void Selectable::OnPointerUp(PointerEventData&)
{
    m_Pressed = false;
}
void Selectable::OnPointerEnter(PointerEventData&)
{
    m_Hovered = true;
}
void Selectable::OnPointerExit(PointerEventData&)
{
    m_Hovered = false;
}

void Selectable::UpdateTint()
{
    // Authored components may come in any order: take the graphic beside us once there is one.
    if (!m_TargetGraphic)
        m_TargetGraphic = GetComponent<Graphic>();
    Graphic* g = m_TargetGraphic.Get();
    if (!g || m_Transition != Transition::ColorTint)
        return;
    Color c = m_Colors.m_NormalColor;
    // The first match wins: disabled hides pressed, and pressed hides hovered or selected.
    if (!IsInteractable())
        c = m_Colors.m_DisabledColor;
    else if (m_Pressed)
        c = m_Colors.m_PressedColor;
    else if (m_Hovered || m_Selected)
        c = m_Colors.m_HighlightedColor;
    g->SetCanvasTint(c * m_Colors.m_ColorMultiplier);
}
} // namespace Engine::UI
