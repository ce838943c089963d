/*
 * Keeps the UI system's set of canvases in step with enabling and disabling, and finds nesting by
 * walking up the parents on each call.
 */
#include "ui/Canvas.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/ComponentKinds.h"
#include "ui/RectTransform.h"
#include "ui/UISystem.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Canvas, "Canvas");

void Canvas::Awake()
{
    if (!GetComponent<RectTransform>())
        gameObject().AddComponent<RectTransform>();
}

// Find, not Of: a world without widgets on screen (a server's) gains no UI system from its canvases.
void Canvas::OnEnable()
{
    if (auto* ui = world().FindSystem<UISystem>())
        ui->AddCanvas(*this);
}

void Canvas::OnDisable()
{
    if (auto* ui = world().FindSystem<UISystem>())
        ui->RemoveCanvas(*this);
}

bool Canvas::isRootCanvas() const
{
    // Starts at the parent so the canvas does not find itself; a disabled canvas above still
    // counts.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (FirstOfKind<Canvas>(t->gameObject(), KindCanvas))
            return false;
    return true;
}

Canvas* Canvas::rootCanvas()
{
    Canvas* root = this;
    // Runs on to the top, so the last match wins: with A over B over C, C returns A.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = FirstOfKind<Canvas>(t->gameObject(), KindCanvas))
            root = c;
    return root;
}
} // namespace Engine::UI
