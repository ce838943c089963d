#pragma once
// A decoration worn by a tank, in the colour variant chosen for it. On the tank's death its
// loose parts come free (their joints go) and the whole decoration disappears a little later.
#include "core/Bounds.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine
{
class Renderer;
class Material;
class Joint;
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
    std::vector<Engine::Ref<Engine::Joint>> m_JointsToDestroy;
    float m_DetachedLifetime = 10;
    std::vector<Engine::Ref<Engine::Renderer>> m_DecorationBaseRenderers;
    std::string m_DeathLayer;

    static void Reflect(Engine::Fields<Decoration>& f);

    void Attach(TankControllers::TankManager* tank);
    TankControllers::TankManager* tank() const { return m_TankRef.Get(); }
    void SetMaterial(Engine::Material* material);
    // Frees the loose parts and removes the decoration after m_DetachedLifetime. It leaves the
    // tank's model where it is, so hiding the dead tank does not hide it.
    void Detach();
    bool isDetached() const { return m_Detached; }
    // Around its visible meshes and the parts hanging on springs; none when nothing is visible.
    std::optional<Engine::Bounds> GetDecorationBounds() const;

private:
    Engine::Ref<TankControllers::TankManager> m_TankRef;
    bool m_Detached = false;
};
} // namespace Vostrel::Data
