#pragma once
// Component: behaviour attached to a GameObject. Override only the steps you need;
// a component without Update/FixedUpdate/LateUpdate costs nothing per frame.
#include "scene/Object.h"
#include "scene/Routine.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine
{
class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ComponentType;

// Which per-frame steps a component type overrides.
enum ComponentPhase : uint8_t
{
    PhaseUpdate = 1,
    PhaseFixedUpdate = 2,
    PhaseLateUpdate = 4,
};

class Component : public Object
{
public:
    ~Component() override;

    GameObject& gameObject() const { return *m_GameObject; }
    Transform& transform() const { return *m_Transform; }
    World& world() const;
    const std::string& name() const;

    // Plain components are always enabled; Behaviour adds a switch.
    bool enabled() const { return m_Enabled; }
    bool isActiveAndEnabled() const;
    const ComponentType* type() const { return m_Type; }
    // Bits a system works out once from the component's class and keeps with it, where looking
    // them up for every component every frame would cost (the UI keeps its widget kinds here).
    // 0 until set.
    uint16_t classTags() const { return m_ClassTags; }
    void SetClassTags(uint16_t tags) const { m_ClassTags = tags; }

    template <typename T> T* GetComponent() const;
    template <typename T> std::vector<T*> GetComponents() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent() const;

    // Timed routines run until they finish, are stopped, or their owner is destroyed or deactivated.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

protected:
    Component() = default;
    explicit Component(std::shared_ptr<LifeToken> life) : Object(std::move(life)) {}
    void SetEnabledInternal(bool enabled);

private:
    friend class GameObject;
    friend class World;
    friend class DocumentLoader;
    GameObject* m_GameObject = nullptr;
    Transform* m_Transform = nullptr; // its object's, kept here for the many calls per frame
    const ComponentType* m_Type = nullptr;
    uint8_t m_Phases = 0;
    mutable uint16_t m_ClassTags = 0;
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_EnableCalled = false; // OnEnable ran and OnDisable has not since
    bool m_Started = false;
    bool m_StartQueued = false;
    bool m_DestroyRequested = false;
    bool m_DestroyPending = false; // an entry of the destroy queue points here
    bool m_Doomed = false;         // its object, or one above it, is to be destroyed this frame
    bool m_AwaitingSweep = false;  // destroyed alone; the sweep takes it off its object
    // Where the component sits in the world's update, fixed-update and late-update lists (-1: absent).
    int32_t m_PhaseSlot[3] = {-1, -1, -1};
};

// Computes the phase mask of T from which steps it (or a base below Component) overrides.
template <typename T> constexpr uint8_t PhasesOf()
{
    uint8_t phases = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
        phases |= PhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        phases |= PhaseFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        phases |= PhaseLateUpdate;
    return phases;
}
} // namespace Engine
