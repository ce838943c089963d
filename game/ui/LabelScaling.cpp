#include "ui/LabelScaling.h"

#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LabelScaling, "LabelScaling");

namespace Vostrel::UI
{
Engine::UI::Text* LabelScaling::LazyLoadLabel()
{
    if (!m_Label)
        m_Label = GetComponent<Engine::UI::Text>();
    return m_Label.Get();
}

void LabelScaling::OnRectTransformDimensionsChange()
{
    Engine::UI::Text* label = LazyLoadLabel();
    if (!label || !isActiveAndEnabled())
        return;
    label->SetEnabled(false);
    m_IsWaitingToBeReEnabled = true;
    m_DisabledFrame = Engine::Time::frameCount();
}

void LabelScaling::LateUpdate()
{
    // Back on after the updates of the frame that follows the change.
    if (!m_IsWaitingToBeReEnabled || Engine::Time::frameCount() <= m_DisabledFrame)
        return;
    if (Engine::UI::Text* label = LazyLoadLabel())
        label->SetEnabled(true);
    m_IsWaitingToBeReEnabled = false;
}
} // namespace Vostrel::UI
