/*
 * Polls the input field's focus and starts or stops the inherited pulse when it changes.
 */
#include "ui/PulsingInputBox.h"

#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::PulsingInputBox, "PulsingInputBox");

namespace Vostrel::UI
{
void PulsingInputBox::Update()
{
    if (!m_Input)
        return;
    const bool focused = m_Input->isFocused();
    // m_IsFocused starts false, so an initially unfocused box pulses only through
    // m_FadeOnCreation.
    if (focused == m_IsFocused)
        return;
    m_IsFocused = focused;
    if (focused)
        StopPulse();
    else
        StartPulse(Fade::In);
}
} // namespace Vostrel::UI
