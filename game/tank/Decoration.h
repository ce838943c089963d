#pragma once
// A decoration worn by a tank, in the colour variant chosen for it.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <vector>

namespace Engine
{
class Renderer;
class Material;
} // namespace Engine

namespace Vostrel::TankControllers
{
class TankManager;
}

namespace Vostrel::Data
{
class Decoration : public Engine::Behaviour
{
public:
    float m_DetachedLifetime = 10;
    std::vector<Engine::Ref<Engine::Renderer>> m_DecorationBaseRenderers;

    static void Reflect(Engine::Fields<Decoration>& f);

    void Attach(TankControllers::TankManager* tank);
    TankControllers::TankManager* tank() const { return m_TankRef.Get(); }
    void SetMaterial(Engine::Material* material);
    // Loose parts fall under physics once their joints exist; for now the decoration goes
    // after its lifetime.
    void Detach();

private:
    Engine::Ref<TankControllers::TankManager> m_TankRef;
};
} // namespace Vostrel::Data
