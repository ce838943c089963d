/*
 * Moves the chosen transform on every update to an offset computed from the clock and the
 * component's settings; with no transform set it does nothing.
 */
#include "ui/UiShake.h"

#include "effects/Wobble.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::UiShake, "UiShake");

void UiShake::Update()
{
    if (!m_ShakeParent)
        return;
    // Built afresh on each call, so a changed setting takes effect at the next update.
    const Effects::Wobble wobble{m_ShakeMagnitude, m_ShakeScale, m_BobFrequency, m_BobNoiseScale};
    m_ShakeParent->SetLocalPosition(
        wobble.At(Engine::Time::realtimeSinceStartup(), Engine::Time::smoothDeltaTime(), m_ShakeDirections));
}
} // namespace Vostrel::UI
