/*
 * Works out whether an object is live from its place in the Transform tree, and hands activation
 * and lifecycle work to the World. The slot is read from the root and activity is found by walking
 * up the parents on each call, so neither is cached. The doomed flag is cached, and RefreshDoomed
 * pushes it down to components and children. Adding a component ends in Attach, which fills in its
 * back pointers before its lifecycle can run.
 */
#include "scene/GameObject.h"

#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"

namespace Engine
{
GameObject::GameObject(World& world, std::string name) : m_World(&world), m_Name(std::move(name))
{
    // The Transform shares this object's life token, so both turn destroyed together. It bypasses
    // Attach, so its back pointers and type are set by hand here.
    auto transform = std::unique_ptr<Transform>(new Transform(life()));
    m_Transform = transform.get();
    transform->m_GameObject = this;
    transform->m_Transform = transform.get();
    transform->m_Awoken = true;
    transform->m_Type = ComponentRegistry::Instance().FindComponent(typeid(Transform));
    m_Components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

SceneSlot GameObject::sceneSlot() const
{
    const Transform* t = m_Transform;
    while (t->parent())
        t = t->parent();
    return t->gameObject().m_Slot;
}

bool GameObject::activeInHierarchy() const
{
    for (const Transform* t = m_Transform; t; t = t->parent())
    {
        const GameObject& go = t->gameObject();
        if (!go.m_ActiveSelf)
            return false;
        // Reaching the root means every flag on the way was set, so the root's slot decides:
        // objects under Templates or Loading are never active.
        if (!t->parent())
            return go.m_Slot == SceneSlot::Active || go.m_Slot == SceneSlot::Persistent;
    }
    return false;
}

bool GameObject::activeAsAuthored() const
{
    for (const Transform* t = m_Transform; t; t = t->parent())
    {
        const GameObject& go = t->gameObject();
        if (!go.m_ActiveSelf)
            return false;
        if (!t->parent())
            return go.m_Slot != SceneSlot::Loading;
    }
    return false;
}

void GameObject::SetActive(bool active)
{
    if (m_ActiveSelf == active)
        return;
    // Under an inactive parent the flag changes but both readings are false, so no lifecycle runs.
    bool was = activeInHierarchy();
    m_ActiveSelf = active;
    bool now = activeInHierarchy();
    if (was == now)
        return;
    if (now)
        m_World->Activate(*this);
    else
        m_World->Deactivate(*this);
}

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer >= 32)
    {
        Log::Error("[scene] layer " + std::to_string(layer) + " for '" + m_Name + "' is outside 0..31");
        return;
    }
    if (m_Layer == layer)
        return;
    m_Layer = layer;
    if (!isTemplate())
        m_World->layerChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component, uint8_t phases, const ComponentType* type,
                        bool runLifecycle)
{
    Component& c = *component;
    c.m_GameObject = this;
    c.m_Transform = m_Transform;
    c.m_Phases = phases;
    c.m_Type = type ? type : ComponentRegistry::Instance().FindComponent(typeid(c));
    c.m_Doomed = m_Doomed;
    // Stored before Awake can run, so GetComponent already finds it from there.
    m_Components.push_back(std::move(component));
    if (runLifecycle && activeInHierarchy())
        m_World->AwakeAndEnable(c);
}

void GameObject::RefreshDoomed()
{
    const Transform* parent = m_Transform->parent();
    bool doomed = m_DestroyRequested || (parent && parent->gameObject().m_Doomed);
    // An unchanged flag ends the recursion. A child moved out from under a doomed parent, with no
    // request of its own, goes back to false here.
    if (doomed == m_Doomed)
        return;
    m_Doomed = doomed;
    for (auto& c : m_Components)
        c->m_Doomed = doomed;
    for (Transform* child : m_Transform->children())
        child->gameObject().RefreshDoomed();
}

Component* GameObject::AddComponent(const ComponentType& type)
{
    if (!type.create)
    {
        Log::Error("[scene] component type '" + type.name + "' cannot be created by name");
        return nullptr;
    }
    std::unique_ptr<Component> component = type.create();
    Component* raw = component.get();
    Attach(std::move(component), type.phases, &type, true);
    return raw;
}
} // namespace Engine
