#pragma once
// A named scene object: layer, active flag, a Transform and ordered components.
#include "scene/Component.h"
#include "scene/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine
{
class World;
struct ComponentType;

// Which scene an object's root belongs to.
enum class SceneSlot : uint8_t
{
    Active,     // the loaded scene; unloaded with it
    Persistent, // kept across scene loads
    Templates,  // inert prototypes: no lifecycle, never updated
    Loading,    // being built by a scene load or instantiation; not live yet
};

class GameObject final : public Object
{
public:
    ~GameObject() override;

    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int layer() const { return m_Layer; }
    void SetLayer(int layer); // raises World::layerChanged

    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const;
    // What activeInHierarchy would be once instantiated: on a template, its own active flags
    // and its parents' decide; elsewhere the same as activeInHierarchy.
    bool activeAsAuthored() const;
    void SetActive(bool active);

    Transform& transform() const { return *m_Transform; }
    World& world() const { return *m_World; }
    SceneSlot sceneSlot() const;
    bool isTemplate() const { return sceneSlot() == SceneSlot::Templates; }

    // The component's Awake/OnEnable run at once when the object is active.
    template <typename T, typename... Args> T* AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), PhasesOf<T>(), nullptr, true);
        return raw;
    }
    Component* AddComponent(const ComponentType& type);

    template <typename T> T* GetComponent() const
    {
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed())
                return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const
    {
        std::vector<T*> result;
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed())
                result.push_back(t);
        return result;
    }
    // Depth-first, this object first; inactive objects are skipped unless asked. On a template
    // the objects count as active per their own flags, as they would once instantiated.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (includeInactive || activeAsAuthored())
            if (T* t = GetComponent<T>())
                return t;
        for (Transform* child : m_Transform->children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> result;
        CollectInChildren(result, includeInactive);
        return result;
    }
    template <typename T> T* GetComponentInParent() const
    {
        for (Transform* t = m_Transform; t; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>())
                return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    friend class DocumentLoader;
    GameObject(World& world, std::string name);

    void Attach(std::unique_ptr<Component> component, uint8_t phases, const ComponentType* type,
                bool runLifecycle);
    // Recomputes m_Doomed here and below after a destroy request or a change of parent.
    void RefreshDoomed();
    template <typename T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const
    {
        if (includeInactive || activeAsAuthored())
            for (T* t : GetComponents<T>())
                out.push_back(t);
        for (Transform* child : m_Transform->children())
            child->gameObject().CollectInChildren(out, includeInactive);
    }

    World* m_World;
    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_DestroyRequested = false;
    bool m_Doomed = false;                // this object or one above it is to be destroyed this frame
    bool m_DestroyStepsRun = false;       // OnDisable/OnDestroy ran as part of a destruction
    bool m_DestroyPending = false;        // an entry of the destroy queue points here
    bool m_Released = false;              // destroyed and freed, or waiting for the sweep to free it
    SceneSlot m_Slot = SceneSlot::Active; // meaningful on roots
    size_t m_ObjectIndex = 0;             // its place in the world's list of objects
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
};

template <typename T> T* Component::GetComponent() const
{
    return m_GameObject->GetComponent<T>();
}
template <typename T> std::vector<T*> Component::GetComponents() const
{
    return m_GameObject->GetComponents<T>();
}
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return m_GameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent() const
{
    return m_GameObject->GetComponentInParent<T>();
}
} // namespace Engine
