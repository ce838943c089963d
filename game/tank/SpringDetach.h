#pragma once
// Lets parts of a decoration hang on springs outside the model's hierarchy: the listed
// children are unparented on the first frame and destroyed along with this component.
#include "core/Bounds.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"

#include <optional>
#include <vector>

namespace Vostrel
{
class SpringDetach : public Engine::Behaviour
{
public:
    std::vector<Engine::Ref<Engine::GameObject>> m_DetachChildren;

    static void Reflect(Engine::Fields<SpringDetach>& f)
    {
        f.Field("m_DetachChildren", &SpringDetach::m_DetachChildren);
    }

    // Around the visible meshes under the detached children; none when nothing qualifies.
    std::optional<Engine::Bounds> GetDetachedChildBounds() const;

public: // engine callbacks
    void Start() override;
    void OnDestroy() override;
};
} // namespace Vostrel
