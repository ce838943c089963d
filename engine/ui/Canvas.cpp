#include "ui/Canvas.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/RectTransform.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Canvas, "Canvas");

void Canvas::Awake()
{
    if (!GetComponent<RectTransform>())
        gameObject().AddComponent<RectTransform>();
}

bool Canvas::isRootCanvas() const
{
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>())
            return false;
    return true;
}

Canvas* Canvas::rootCanvas()
{
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>())
            root = c;
    return root;
}
} // namespace Engine::UI
