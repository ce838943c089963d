/*
 * Bobs and spins a marker. Start records the resting height, and Update computes each new height
 * from it instead of adding to the current one, so the motion does not drift.
 */
#include "singleplayer/ObjectiveArrowBehaviour.h"

#include "core/Maths.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/Transform.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Vostrel::SinglePlayer::ObjectiveArrowBehaviour, "ObjectiveArrowBehaviour");

namespace Vostrel::SinglePlayer
{
void ObjectiveArrowBehaviour::Start()
{
    if (!m_UseHorizontalBounce)
        m_StartPosAxis = transform().position().y;
}

void ObjectiveArrowBehaviour::Update()
{
    if (!m_UseHorizontalBounce)
    {
        glm::vec3 position = transform().position();
        position.y = m_StartPosAxis + m_Amplitude * std::sin(m_Speed * Engine::Time::time());
        transform().SetPosition(position);
    }
    // Multiplying on the right turns the arrow about its own x axis.
    transform().SetRotation(transform().rotation() *
                            Engine::Mathf::AngleAxis(m_RotationSpeed * Engine::Time::deltaTime(), {1, 0, 0}));
}
} // namespace Vostrel::SinglePlayer
