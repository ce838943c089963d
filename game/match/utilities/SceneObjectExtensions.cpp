/*
 * Writes the layer to an object, then recurses through its transform's children, so a parent is
 * changed before its descendants and the call depth follows the hierarchy's depth.
 */
#include "match/utilities/SceneObjectExtensions.h"

namespace Vostrel::Extensions::SceneObjectExtensions
{
namespace
{
void SetLayerForChildren(Engine::Transform& transform, int layer)
{
    for (Engine::Transform* child : transform.children())
    {
        child->gameObject().SetLayer(layer);
        SetLayerForChildren(*child, layer);
    }
}
} // namespace

void SetLayerRecursively(Engine::GameObject& object, int layer)
{
    object.SetLayer(layer);
    SetLayerForChildren(object.transform(), layer);
}
} // namespace Vostrel::Extensions::SceneObjectExtensions
