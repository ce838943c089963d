#pragma once
// Base of everything drawn with materials: the material list, per-instance copies,
// world bounds and shadow flags.
#include "core/Bounds.h"
#include "render/Material.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <vector>

namespace Engine
{
class Renderer : public Behaviour
{
public:
    // The first shared material (may be null).
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    std::vector<Material*> sharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);
    // This renderer's own copy of its first material, made on first access (changes to it
    // touch no other renderer). A renderer without a material gets a new default one.
    Material& material();
    // Own copies of every material.
    std::vector<Material*> materials();

    // World-space box around what is drawn (empty at the position when nothing is).
    virtual Bounds bounds() const = 0;
    // Enabled and in an active object.
    bool isVisible() const { return isActiveAndEnabled(); }

    bool castShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool receiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Fields<Renderer>& f)
    {
        f.Field("m_Materials", &Renderer::m_Materials)
            .Field("m_CastShadows", &Renderer::m_CastShadows)
            .Field("m_ReceiveShadows", &Renderer::m_ReceiveShadows);
    }

    std::vector<Ref<Material>> m_Materials;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;

private:
    Material& OwnCopy(size_t index);
    std::vector<Ref<Material>> m_OwnCopies;
};
} // namespace Engine
