#pragma once
// Opacity, interactable and blocks-pointer flags for everything below it. Opacity
// multiplies down nested groups; a group with m_IgnoreParentGroups starts afresh.
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Engine
{
class GameObject;
}

namespace Engine::UI
{
class CanvasGroup final : public Behaviour
{
public:
    float alpha() const { return m_Alpha; }
    void SetAlpha(float a) { m_Alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool v) { m_Interactable = v; }
    bool blocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool v) { m_BlocksRaycasts = v; }
    bool ignoreParentGroups() const { return m_IgnoreParentGroups; }

    static void Reflect(Fields<CanvasGroup>& f)
    {
        f.Field("m_Alpha", &CanvasGroup::m_Alpha)
            .Field("m_Interactable", &CanvasGroup::m_Interactable)
            .Field("m_BlocksRaycasts", &CanvasGroup::m_BlocksRaycasts)
            .Field("m_IgnoreParentGroups", &CanvasGroup::m_IgnoreParentGroups);
    }

    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The combined effect of the groups at and above an object.
struct GroupState
{
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);
} // namespace Engine::UI
