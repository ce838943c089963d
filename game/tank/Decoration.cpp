#include "tank/Decoration.h"

#include "render/Material.h"
#include "render/Renderer.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/TankManager.h"

namespace Vostrel::Data
{
ENGINE_REGISTER_COMPONENT(Vostrel::Data::Decoration, "Decoration");

void Decoration::Reflect(Engine::Fields<Decoration>& f)
{
    f.Field("m_DetachedLifetime", &Decoration::m_DetachedLifetime)
        .Field("m_DecorationBaseRenderers", &Decoration::m_DecorationBaseRenderers);
}

void Decoration::Attach(TankControllers::TankManager* tank)
{
    m_TankRef = tank;
}

void Decoration::SetMaterial(Engine::Material* material)
{
    if (!material)
        return;
    for (const auto& renderer : m_DecorationBaseRenderers)
        if (renderer)
            renderer->SetSharedMaterial(material);
}

void Decoration::Detach()
{
    world().Destroy(gameObject(), m_DetachedLifetime);
}
} // namespace Vostrel::Data
