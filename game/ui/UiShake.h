/*
 * Holds the settings, filled through Reflect, from which Update works out a new local position for
 * another transform.
 */
#pragma once
// A small idle wobble and bob for a user-interface element.
#include "core/Fields.h"
#include "core/GlmFields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"

#include <glm/vec3.hpp>

namespace Vostrel::UI
{
class UiShake : public Engine::Behaviour
{
public:
    // The transform that gets moved. Its local position is overwritten rather than added to, so a
    // resting offset has to sit on a transform above or below it.
    Engine::Ref<Engine::Transform> m_ShakeParent;
    glm::vec3 m_ShakeDirections{1.0f};
    float m_ShakeMagnitude = 0;
    float m_ShakeScale = 1;
    float m_BobFrequency = 0;
    float m_BobNoiseScale = 1;

    static void Reflect(Engine::Fields<UiShake>& f)
    {
        f.Field("m_ShakeParent", &UiShake::m_ShakeParent)
            .Field("m_ShakeDirections", &UiShake::m_ShakeDirections)
            .Field("m_ShakeMagnitude", &UiShake::m_ShakeMagnitude)
            .Field("m_ShakeScale", &UiShake::m_ShakeScale)
            .Field("m_BobFrequency", &UiShake::m_BobFrequency)
            .Field("m_BobNoiseScale", &UiShake::m_BobNoiseScale);
    }

public: // engine callbacks
    void Update() override;
};
} // namespace Vostrel::UI
