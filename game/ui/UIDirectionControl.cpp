/*
 * Start records the widget's local pose and LateUpdate writes those values back in world space, so
 * an offset of (0, 2, 0) under a parent at (5, 0, 3) gives (5, 2, 3) however the parent has
 * turned.
 */
#include "ui/UIDirectionControl.h"

#include "scene/ComponentRegistry.h"
#include "scene/Transform.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::UIDirectionControl, "UIDirectionControl");

void UIDirectionControl::Start()
{
    m_RelativePosition = transform().localPosition();
    m_RelativeRotation = transform().localRotation();
}

void UIDirectionControl::LateUpdate()
{
    Engine::Transform& widget = transform();
    if (m_UseRelativeRotation)
        widget.SetRotation(m_RelativeRotation);
    if (m_UseRelativePosition && widget.parent())
        widget.SetPosition(widget.parent()->position() + m_RelativePosition);
}
} // namespace Vostrel::UI
