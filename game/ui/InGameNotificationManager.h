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

    // Null once the feed is closed: the result screen is not drawn over.
    InGameNotification* Notify(const std::string& message);
    // Clears the feed and drops later messages (the match is over).
    void CloseFeed();
    bool feedClosed() const { return m_FeedClosed; }

private:
    bool m_FeedClosed = false;
};
} // namespace Vostrel::UI
