#pragma once
// On every effect template: plays the effect's particles and sound when it appears and,
// with m_AutoDestroy, removes it once the longest of them is over.
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Vostrel::Effects
{
class Effect : public Engine::Behaviour
{
public:
    bool m_AutoDestroy = true;

    static void Reflect(Engine::Fields<Effect>& f) { f.Field("m_AutoDestroy", &Effect::m_AutoDestroy); }

    // The longest particle duration or template clip, measured on creation.
    float lifetime() const { return m_Lifetime; }

public: // engine callbacks
    void Awake() override;

private:
    float m_Lifetime = 0;
};
} // namespace Vostrel::Effects
