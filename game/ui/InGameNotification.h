#pragma once
// One line of the kill feed; it removes itself after its lifetime.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/Routine.h"

#include <string>

namespace Engine::UI
{
class Text;
}

namespace Vostrel::UI
{
class InGameNotification : public Engine::Behaviour
{
public:
    float m_Lifetime = 3;

    static void Reflect(Engine::Fields<InGameNotification>& f)
    {
        f.Field("m_Lifetime", &InGameNotification::m_Lifetime);
    }

    void SetNotificationText(const std::string& text);

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine DestroyAfterLifetime();

    Engine::Ref<Engine::UI::Text> m_NotificationText;
};
} // namespace Vostrel::UI
