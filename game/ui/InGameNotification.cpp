/*
 * Shows one message and destroys its own object after a delay. Awake finds the text, Start
 * launches the timed routine, and SetNotificationText fills the line from outside.
 */
#include "ui/InGameNotification.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::InGameNotification, "InGameNotification");

void InGameNotification::Awake()
{
    m_NotificationText = GetComponentInChildren<Engine::UI::Text>(true);
}

void InGameNotification::Start()
{
    StartRoutine(DestroyAfterLifetime());
}

Engine::Routine InGameNotification::DestroyAfterLifetime()
{
    // With the default lifetime of 3 the object goes about three seconds after Start.
    co_await Engine::Wait::Seconds{m_Lifetime};
    world().Destroy(gameObject());
}

void InGameNotification::SetNotificationText(const std::string& text)
{
    if (m_NotificationText)
        m_NotificationText->SetText(text);
}
} // namespace Vostrel::UI
