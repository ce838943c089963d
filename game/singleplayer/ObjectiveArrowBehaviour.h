#pragma once
// The marker arrow over an objective's location: it spins, and bobs up and down.
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Vostrel::SinglePlayer
{
class ObjectiveArrowBehaviour : public Engine::Behaviour
{
public:
    float m_RotationSpeed = 90; // degrees per second
    float m_Amplitude = 0.25f;
    float m_Speed = 3;                  // radians per second of the bob
    bool m_UseHorizontalBounce = false; // set: it only spins

    static void Reflect(Engine::Fields<ObjectiveArrowBehaviour>& f)
    {
        f.Field("m_RotationSpeed", &ObjectiveArrowBehaviour::m_RotationSpeed)
            .Field("m_Amplitude", &ObjectiveArrowBehaviour::m_Amplitude)
            .Field("m_Speed", &ObjectiveArrowBehaviour::m_Speed)
            .Field("m_UseHorizontalBounce", &ObjectiveArrowBehaviour::m_UseHorizontalBounce);
    }

    void Update() override;

protected:
    void Start() override;

private:
    float m_StartPosAxis = 0;
};
} // namespace Vostrel::SinglePlayer
