/*
 * Folds the bounds of a hierarchy's visible renderers into one box, which stays unset until a
 * first renderer passes the filters.
 */
#include "render/RenderBounds.h"

#include "render/Renderer.h"
#include "scene/GameObject.h"

namespace Engine::RenderBounds
{
std::optional<Bounds> OfHierarchy(const GameObject& root, bool requirePositiveSize)
{
    std::optional<Bounds> result;
    for (Renderer* r : root.GetComponentsInChildren<Renderer>())
    {
        if (!r->isVisible())
            continue;
        Bounds b = r->bounds();
        if (requirePositiveSize && (b.extents.x <= 0 || b.extents.y <= 0 || b.extents.z <= 0))
            continue;
        // The first box is taken as it is, since starting from a zero box would pull the origin
        // in.
        result = result ? Union(*result, b) : b;
    }
    return result;
}
} // namespace Engine::RenderBounds
