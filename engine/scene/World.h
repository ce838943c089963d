#pragma once
// The world: every object, the active scene, the clock, timed routines and the
// engine systems, driven one frame at a time.
//
// Frame order: systems' OnFrameBegin (network, async answers) -> OnInput ->
// fixed steps (FixedUpdate, systems' OnFixedStep) -> Update -> routines ->
// LateUpdate -> OnLateFrame (network flush) -> OnDraw -> end-of-frame routines
// -> OnEndOfFrame -> deferred destruction.
#include "core/Event.h"
#include "scene/Clock.h"
#include "scene/Content.h"
#include "scene/GameObject.h"
#include "scene/WorldSystem.h"

#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine
{
class RoutineScheduler;

struct WorldOptions
{
    std::filesystem::path contentRoot; // empty: Content::DefaultRoot()
    bool headless = true;
};

class World
{
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that static helpers (Time, Destroy, ...) act on.
    static World& Current();
    static World* CurrentOrNull();
    // Makes a world current for a scope; World::Step does this itself.
    class Scope
    {
    public:
        explicit Scope(World& world);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        World* m_Previous;
    };

    const WorldOptions& options() const { return m_Options; }
    Clock& clock() { return m_Clock; }
    const Clock& clock() const { return m_Clock; }
    Content& content() { return *m_Content; }

    // One frame of `realDeltaSeconds` of real (unscaled) time.
    void Step(float realDeltaSeconds);
    void RunFrames(int frames, float realDeltaSeconds = 1.0f / 60.0f);
    void RunFor(float seconds, float realDeltaSeconds = 1.0f / 60.0f);
    // Destroys every object, kept-across-loads ones included, running OnDisable/OnDestroy.
    void Shutdown();
    void RequestQuit() { m_QuitRequested = true; }
    bool quitRequested() const { return m_QuitRequested; }

    // A new empty object in the active scene (Awake of later components runs as they are added).
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // Clones an object (a template or a live one) with its children and authored fields.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    GameObject& InstantiateTemplate(const std::string& templatePath, Transform* parent = nullptr);

    // Deferred to the end of the frame (or after `delaySeconds` of game time). The object is freed
    // in that step, possibly before later objects' OnDestroy runs: reach it through a Ref.
    void Destroy(Object& object, float delaySeconds = 0);
    // Root objects only; a child is left in its scene with a warning.
    void DontDestroyOnLoad(GameObject& object);

    // Objects in the active and kept-across-loads scenes.
    std::vector<GameObject*> RootObjects() const;
    GameObject* Find(std::string_view path) const; // "Name" anywhere or "Root/Child"; active objects only
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const
    {
        for (GameObject* root : RootObjects())
            if (T* t = root->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const
    {
        std::vector<T*> result;
        for (GameObject* root : RootObjects())
            for (T* t : root->GetComponentsInChildren<T>(includeInactive))
                result.push_back(t);
        return result;
    }

    // Loads content/scenes/NAME.json at the start of the next frame.
    void LoadScene(const std::string& name);
    // Loads at once (boot, tests). ContentError when the scene is missing or broken.
    void LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return m_ActiveScene; }
    bool isLoadingScene() const { return !m_PendingScene.empty(); }
    Event<const std::string&, const std::string&> activeSceneChanged; // previous, new
    Event<const std::string&> sceneLoaded;
    Event<GameObject&> layerChanged;

    // Engine systems: one per type, created on first use.
    template <typename T> T& System()
    {
        if (T* found = FindSystem<T>())
            return *found;
        auto system = std::make_unique<T>();
        T& ref = *system;
        AddSystem(typeid(T), std::move(system));
        return ref;
    }
    template <typename T> T* FindSystem() const
    {
        auto it = m_SystemIndex.find(typeid(T));
        return it == m_SystemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    void AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system);

    RoutineScheduler& routines() { return *m_Routines; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Content;
    friend class DocumentLoader;

    GameObject& NewObject(std::string name, SceneSlot slot);
    static bool IsDoomed(const Component& c) { return c.m_DestroyRequested || c.m_Doomed; }
    void ActivateLoaded(const std::vector<GameObject*>& roots, SceneSlot slot);
    void DiscardLoaded(const std::vector<GameObject*>& roots);
    void Activate(GameObject& object);   // runs Awake/OnEnable below an object that became active
    void Deactivate(GameObject& object); // runs OnDisable below an object that became inactive
    void AwakeAndEnable(Component& component);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void RunPendingStarts();
    template <uint8_t Phase> void RunPhase();
    void CompactPhaseList(int index);
    void Unlist(Component& component);
    void ProcessDelayedDestroys();
    void ProcessDestroyQueue();
    struct DestroyLists;
    // `freeAtOnce`: the outermost batch, which frees what it destroys as it goes.
    void DrainDestroyQueue(DestroyLists& lists, bool freeAtOnce);
    // Lists DestroyNow fills for each root, kept by the caller so a batch allocates them once.
    struct DestroyScratch
    {
        std::vector<GameObject*> stepped, subtree, newcomers;
    };
    void DestroyNow(GameObject& object);
    void DestroyNow(GameObject& object, DestroyScratch& scratch);
    void RunDestroySteps(const std::vector<GameObject*>& objects, const Transform& root);
    void SpareMovedOut(const std::vector<GameObject*>& stepped);
    void MarkGone(Component& component);
    void ReleaseDestroyed(const std::vector<GameObject*>& subtree, bool now);
    bool OthersPointAt(const std::vector<GameObject*>& subtree) const;
    void FreeObject(GameObject& object);
    void CompactObjects();
    void SweepDestroyed();
    void DestroyComponentNow(Component& component);
    void UnloadActiveScene();
    void ForEachSystem(const std::function<void(WorldSystem&)>& fn);
    GameObject& InstantiateInternal(const GameObject& original, Transform* parent, const glm::vec3* position,
                                    const glm::quat* rotation);

    WorldOptions m_Options;
    Clock m_Clock;
    std::unique_ptr<Content> m_Content;
    std::unique_ptr<RoutineScheduler> m_Routines;
    // Every object, in creation order; a freed object leaves a hole (null) until the holes are many.
    std::vector<std::unique_ptr<GameObject>> m_Objects;
    size_t m_ObjectHoles = 0;
    std::vector<GameObject*> m_SweepObjects; // destroyed, freed by the next sweep
    std::vector<Component*> m_StartQueue;
    std::vector<Component*> m_PhaseLists[3]; // holes (null) left by disabling, closed per phase
    bool m_PhaseHoles[3] = {false, false, false};
    std::vector<Component*> m_GoneComponents; // destroyed alone, freed by the next sweep
    bool m_SweepDue = false;
    std::vector<Object*> m_DestroyQueue;
    struct DestroyLists
    {
        std::vector<Object*> batch; // the queue being carried out
        DestroyScratch scratch;
    };
    DestroyLists m_DestroyLists;
    bool m_DestroyListsInUse = false;
    struct DelayedDestroy
    {
        std::shared_ptr<LifeToken> life;
        Object* target;
        double at;
    };
    std::vector<DelayedDestroy> m_DelayedDestroys;
    std::vector<std::unique_ptr<WorldSystem>> m_Systems;
    std::unordered_map<std::type_index, WorldSystem*> m_SystemIndex;
    std::string m_ActiveScene;
    std::string m_PendingScene;
    double m_FixedAccumulator = 0;
    bool m_QuitRequested = false;
    bool m_ShutDown = false;
};

// Static-style helpers on the current world, for game code.
void Destroy(Object& object, float delaySeconds = 0);
void DontDestroyOnLoad(GameObject& object);
} // namespace Engine
