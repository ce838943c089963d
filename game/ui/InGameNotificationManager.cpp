/*
 * Spawns a line for each message under its own transform until the feed is closed. Notify copies
 * the template and returns the new line's component; CloseFeed sets a flag that Notify checks,
 * then destroys the lines already there.
 */
#include "ui/InGameNotificationManager.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "ui/InGameNotification.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::InGameNotificationManager, "InGameNotificationManager");

void InGameNotificationManager::Reflect(Engine::Fields<InGameNotificationManager>& f)
{
    f.Field("notificationTemplate", &InGameNotificationManager::notificationTemplate);
}

InGameNotification* InGameNotificationManager::Notify(const std::string& message)
{
    // A null return also covers a missing template, so callers must check the result before using
    // it.
    if (!notificationTemplate || m_FeedClosed)
        return nullptr;
    Engine::GameObject& line = world().Instantiate(notificationTemplate->gameObject(), &transform());
    InGameNotification* notification = line.GetComponent<InGameNotification>();
    notification->SetNotificationText(message);
    return notification;
}

void InGameNotificationManager::CloseFeed()
{
    // Nothing here lowers the flag again, so closing lasts as long as this object.
    m_FeedClosed = true;
    for (Engine::Transform* child : transform().children())
        world().Destroy(child->gameObject());
}
} // namespace Vostrel::UI
