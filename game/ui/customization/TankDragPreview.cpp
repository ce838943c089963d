/*
 * Forwards drags to the turntable, passing the x where the press began and the current x, so the
 * turn follows the total horizontal travel instead of adding up steps between events.
 */
#include "ui/customization/TankDragPreview.h"

#include "scene/ComponentRegistry.h"
#include "ui/customization/TankRotator.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::TankDragPreview, "TankDragPreview");

namespace Vostrel::UI
{
TankRotator* TankDragPreview::rotator() const
{
    return m_TankRotator ? m_TankRotator.Get() : TankRotator::s_Instance();
}

void TankDragPreview::OnBeginDrag(Engine::UI::PointerEventData& data)
{
    // The press point is the zero of the turn, so OnDrag and OnEndDrag depend on this being stored
    // first.
    m_StartingPosition = data.pressPosition;
    if (TankRotator* turntable = rotator())
        turntable->BeginDrag();
}

void TankDragPreview::OnDrag(Engine::UI::PointerEventData& data)
{
    if (TankRotator* turntable = rotator())
        turntable->DragRotation(m_StartingPosition.x, data.position.x);
}

void TankDragPreview::OnEndDrag(Engine::UI::PointerEventData& data)
{
    if (TankRotator* turntable = rotator())
        turntable->EndDrag(m_StartingPosition.x, data.position.x);
}
} // namespace Vostrel::UI
