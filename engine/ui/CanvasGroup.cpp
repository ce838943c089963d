/*
 * Folds the groups on the way from an object to its root into one state.
 */
#include "ui/CanvasGroup.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::CanvasGroup, "CanvasGroup");
ENGINE_REGISTER_UI_METHOD(Engine::UI::CanvasGroup, SetAlpha);

GroupState GroupStateOf(const GameObject& object)
{
    GroupState state;
    for (Transform* t = &object.transform(); t; t = t->parent())
    {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>())
        {
            // A disabled group adds nothing, and its ignoreParentGroups does not end the walk.
            if (!g->enabled())
                continue;
            // Nested alphas of 0.5 and 0.5 give 0.25; one false flag on the path is enough.
            state.alpha *= g->alpha();
            state.interactable = state.interactable && g->interactable();
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts();
            stop = stop || g->ignoreParentGroups();
        }
        if (stop)
            break;
    }
    return state;
}
} // namespace Engine::UI
