#pragma once
// The kill feed: each message becomes a notification stacked under the manager.
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"

#include <string>

namespace Vostrel::UI
{
class InGameNotification;

class InGameNotificationManager : public Utilities::Singleton<InGameNotificationManager>
{
public:
    Engine::Ref<InGameNotification> notificationTemplate;

    static void Reflect(Engine::Fields<InGameNotificationManager>& f);

    InGameNotification* Notify(const std::string& message);
};
} // namespace Vostrel::UI
