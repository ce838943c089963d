#pragma once
// Keeps a widget hanging under a moving, turning object upright: its world rotation stays
// the one it was authored with and its offset from the parent ignores the parent's turn.
#include "core/Fields.h"
#include "scene/Behaviour.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Vostrel::UI
{
class UIDirectionControl : public Engine::Behaviour
{
public:
    bool m_UseRelativePosition = true;
    bool m_UseRelativeRotation = true;

    static void Reflect(Engine::Fields<UIDirectionControl>& f)
    {
        f.Field("m_UseRelativePosition", &UIDirectionControl::m_UseRelativePosition)
            .Field("m_UseRelativeRotation", &UIDirectionControl::m_UseRelativeRotation);
    }

public: // engine callbacks
    void Start() override;
    void LateUpdate() override;

private:
    glm::vec3 m_RelativePosition{0.0f};
    glm::quat m_RelativeRotation{1.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace Vostrel::UI
