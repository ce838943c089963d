/*
 * Makes a text lay itself out again by switching it off and on. A size change or the HUD canvas
 * showing calls Relayout, which disables the label and notes the frame; LateUpdate enables it in a
 * later frame.
 */
#include "ui/LabelScaling.h"

#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/HUDController.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LabelScaling, "LabelScaling");

namespace Vostrel::UI
{
Engine::UI::Text* LabelScaling::LazyLoadLabel()
{
    if (!m_Label)
        m_Label = GetComponent<Engine::UI::Text>();
    return m_Label.Get();
}

void LabelScaling::Start()
{
    m_Hud = HUDController::s_Instance();
    if (m_Hud)
        m_HudHandle = m_Hud->enabledCanvas.Add(
            [this](bool shown)
            {
                if (shown)
                    Relayout();
            });
}

void LabelScaling::OnDestroy()
{
    if (m_Hud)
        m_Hud->enabledCanvas.Remove(m_HudHandle);
    m_HudHandle = 0;
}

void LabelScaling::OnRectTransformDimensionsChange()
{
    Relayout();
}

void LabelScaling::Relayout()
{
    Engine::UI::Text* label = LazyLoadLabel();
    // Nothing but LateUpdate turns the label back on, so an inactive component must not switch it
    // off.
    if (!label || !isActiveAndEnabled())
        return;
    label->SetEnabled(false);
    m_IsWaitingToBeReEnabled = true;
    // A change in frame 100 is held through that frame's LateUpdate and released in 101; another
    // change in 101 before LateUpdate moves the release to 102.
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
