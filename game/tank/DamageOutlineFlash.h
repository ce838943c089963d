#pragma once
// Flashes a model's outline on a confirmed hit: red and thick at once, fading to the base
// colour and width over m_DamageFadeDuration.
#include "core/Color.h"
#include "core/ColorFields.h"
#include "core/Fields.h"
#include "render/Material.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <vector>

namespace Engine
{
class Renderer;
}

namespace Vostrel::Effects
{
class DamageOutlineFlash : public Engine::Behaviour
{
public:
    Engine::Color m_DamageColor{1, 0, 0, 1};
    float m_DamageBorderPulseAmount = 4;
    float m_DamageFadeDuration = 0.15f;
    std::vector<Engine::Ref<Engine::Renderer>> m_BorderRenderers;

    static void Reflect(Engine::Fields<DamageOutlineFlash>& f)
    {
        f.Field("m_DamageColor", &DamageOutlineFlash::m_DamageColor)
            .Field("m_DamageBorderPulseAmount", &DamageOutlineFlash::m_DamageBorderPulseAmount)
            .Field("m_DamageFadeDuration", &DamageOutlineFlash::m_DamageFadeDuration)
            .Field("m_BorderRenderers", &DamageOutlineFlash::m_BorderRenderers);
    }

    // A new hit restarts the flash at full strength.
    void StartDamageFlash() { m_DamageFadeTime = m_DamageFadeDuration; }
    bool isFlashing() const { return m_DamageFadeTime > 0; }
    Engine::Material* borderBaseMaterial() const { return m_BorderBaseMaterial.Get(); }
    float borderBaseThickness() const { return m_BorderBaseThickness; }

public: // engine callbacks
    void Awake() override;
    void Update() override;

private:
    void RestoreBaseMaterial();

    float m_DamageFadeTime = 0;
    Engine::Ref<Engine::Material> m_BorderBaseMaterial;
    float m_BorderBaseThickness = 0;
};
} // namespace Vostrel::Effects
