#include "ui/UiShake.h"

#include "core/Perlin.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"

#include <cmath>
#include <numbers>

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::UiShake, "UiShake");

void UiShake::Update()
{
    if (!m_ShakeParent)
        return;
    using Engine::Mathf::PerlinNoise;
    const float t = Engine::Time::realtimeSinceStartup();
    const float s = Engine::Time::smoothDeltaTime();
    const float m = m_ShakeMagnitude;
    const float x = m * (2 * PerlinNoise(t * m_ShakeScale, s) - 1);
    const float y = std::abs(std::sin(t * std::numbers::pi_v<float> * m_BobFrequency)) * m *
                    PerlinNoise((t + 50) * m_BobNoiseScale, s);
    const float z = m * (2 * PerlinNoise((t + 100) * m_ShakeScale, s) - 1);
    m_ShakeParent->SetLocalPosition(glm::vec3(x, y, z) * m_ShakeDirections);
}
} // namespace Vostrel::UI
