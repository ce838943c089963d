/*
 * Counts a timer down in unscaled time and calls back once when it runs out, keeping the latest
 * awakened modal as the shared instance.
 */
#include "ui/TimedModal.h"

#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::TimedModal, "TimedModal");

namespace Vostrel::UI
{
void TimedModal::Awake()
{
    s_instance = this;
    CloseModal();
}

void TimedModal::OnDestroy()
{
    if (s_instance.Get() == this)
        s_instance.Reset();
}

void TimedModal::SetupTimer(float timer, std::function<void()> callback)
{
    m_Timer = timer;
    m_Callback = std::move(callback);
    m_IsTiming = true;
}

void TimedModal::Update()
{
    if (!m_IsTiming)
        return;
    m_Timer -= Engine::Time::unscaledDeltaTime();
    if (m_Timer <= 0)
    {
        // Cleared before the call, and the callback copied, so that the callback may itself call
        // SetupTimer.
        m_IsTiming = false;
        if (auto callback = m_Callback)
            callback();
    }
}
} // namespace Vostrel::UI
