#include "scene/World.h"

#include "core/Log.h"
#include "scene/DocumentLoader.h"
#include "scene/Layers.h"
#include "scene/RoutineScheduler.h"

#include <algorithm>
#include <utility>

namespace Engine
{
namespace
{
thread_local World* s_Current = nullptr;

constexpr int PhaseIndex(uint8_t phase)
{
    return phase == PhaseUpdate ? 0 : phase == PhaseFixedUpdate ? 1 : 2;
}

// Pre-order list of an object and everything below it.
void CollectSubtree(GameObject& go, std::vector<GameObject*>& out)
{
    out.push_back(&go);
    for (Transform* child : go.transform().children())
        CollectSubtree(child->gameObject(), out);
}
} // namespace

World::World(WorldOptions options)
    : m_Options(std::move(options)), m_Routines(std::make_unique<RoutineScheduler>())
{
    Scope scope(*this);
    std::filesystem::path root =
        m_Options.contentRoot.empty() ? Content::DefaultRoot() : m_Options.contentRoot;
    m_Content = std::make_unique<Content>(*this, root);
    std::filesystem::path layers = root / "layers.json";
    if (std::filesystem::exists(layers))
        Layers::Load(Content::LoadJson(layers), layers.string());
}

World::~World()
{
    Scope scope(*this);
    Shutdown();
    // Objects go first: their destructors may still reach a system; systems own no objects.
    m_Objects.clear();
    m_Content.reset();
    m_Systems.clear();
    m_SystemIndex.clear();
}

World& World::Current()
{
    if (!s_Current)
        throw InvalidOperationError("[scene] no world is current: create an Engine::World first");
    return *s_Current;
}

World* World::CurrentOrNull()
{
    return s_Current;
}

World::Scope::Scope(World& world) : m_Previous(s_Current)
{
    s_Current = &world;
}
World::Scope::~Scope()
{
    s_Current = m_Previous;
}

void World::AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system)
{
    m_SystemIndex[type] = system.get();
    m_Systems.push_back(std::move(system));
    std::stable_sort(m_Systems.begin(), m_Systems.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

void World::ForEachSystem(const std::function<void(WorldSystem&)>& fn)
{
    // Systems may be added while a step runs; they join from the next step.
    std::vector<WorldSystem*> systems;
    systems.reserve(m_Systems.size());
    for (auto& s : m_Systems)
        systems.push_back(s.get());
    for (WorldSystem* s : systems)
        fn(*s);
}

// ---- frame ----

void World::Step(float realDeltaSeconds)
{
    Scope scope(*this);
    if (m_ShutDown)
        return;
    if (!m_PendingScene.empty())
    {
        std::string name = std::move(m_PendingScene);
        m_PendingScene.clear();
        try
        {
            LoadSceneNow(name);
        }
        catch (const ContentError& e)
        {
            Log::Error(e.what());
        }
    }

    Clock& c = m_Clock;
    float real = std::max(0.0f, realDeltaSeconds);
    c.unscaledDeltaTime = real;
    c.unscaledTime += real;
    c.realtimeSinceStartup += real;
    float scaled = std::min(real, c.maximumDeltaTime) * c.timeScale;
    c.smoothDeltaTime = c.frameCount == 0 ? scaled : c.smoothDeltaTime + (scaled - c.smoothDeltaTime) * 0.2f;
    c.frameCount++;
    double frameStartTime = c.time;

    ForEachSystem([this](WorldSystem& s) { s.OnFrameBegin(*this); });
    ForEachSystem([this](WorldSystem& s) { s.OnInput(*this); });

    // Fixed steps catch up with the game time this frame adds.
    m_FixedAccumulator += scaled;
    const double fixed = c.fixedDeltaTime;
    while (m_FixedAccumulator >= fixed - 1e-7)
    {
        m_FixedAccumulator -= fixed;
        c.fixedTime += fixed;
        c.inFixedStep = true;
        c.deltaTime = c.fixedDeltaTime;
        c.time = c.fixedTime;
        RunPhase<PhaseFixedUpdate>();
        ForEachSystem([this, &c](WorldSystem& s) { s.OnFixedStep(*this, c.fixedDeltaTime); });
        c.inFixedStep = false;
    }
    c.deltaTime = scaled;
    c.time = frameStartTime + scaled;

    ProcessDelayedDestroys();
    RunPhase<PhaseUpdate>();
    m_Routines->Tick(c);
    RunPhase<PhaseLateUpdate>();
    ForEachSystem([this](WorldSystem& s) { s.OnLateFrame(*this); });
    ForEachSystem([this](WorldSystem& s) { s.OnDraw(*this); });
    m_Routines->TickEndOfFrame(c);
    ForEachSystem([this](WorldSystem& s) { s.OnEndOfFrame(*this); });
    ProcessDestroyQueue();
}

void World::RunFrames(int frames, float realDeltaSeconds)
{
    for (int i = 0; i < frames && !m_ShutDown; ++i)
        Step(realDeltaSeconds);
}

void World::RunFor(float seconds, float realDeltaSeconds)
{
    int frames = static_cast<int>(std::ceil(seconds / realDeltaSeconds - 1e-4));
    RunFrames(frames, realDeltaSeconds);
}

void World::RunPendingStarts()
{
    while (!m_StartQueue.empty())
    {
        std::vector<Component*> batch;
        batch.swap(m_StartQueue);
        for (Component* c : batch)
        {
            c->m_StartQueued = false;
            // A component disabled before its first frame starts when it is next enabled.
            if (c->m_Started || !c->m_EnableCalled || IsDoomed(*c))
                continue;
            c->m_Started = true;
            c->Start();
        }
    }
}

template <uint8_t Phase> void World::RunPhase()
{
    RunPendingStarts();
    constexpr int index = PhaseIndex(Phase);
    CompactPhaseList(index);
    // Components enabled during the phase join at the end and wait for the next one; a component
    // disabled during it leaves a hole, so indices stay valid.
    std::vector<Component*>& list = m_PhaseLists[index];
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        Component* c = list[i];
        if (!c || !c->m_Started || IsDoomed(*c))
            continue;
        if constexpr (Phase == PhaseUpdate)
            c->Update();
        else if constexpr (Phase == PhaseFixedUpdate)
            c->FixedUpdate();
        else
            c->LateUpdate();
    }
}

void World::CompactPhaseList(int index)
{
    if (!m_PhaseHoles[index])
        return;
    m_PhaseHoles[index] = false;
    std::vector<Component*>& list = m_PhaseLists[index];
    size_t kept = 0;
    for (Component* c : list)
        if (c)
        {
            c->m_PhaseSlot[index] = static_cast<int32_t>(kept);
            list[kept++] = c;
        }
    list.resize(kept);
}

void World::Unlist(Component& c)
{
    for (int i = 0; i < 3; ++i)
        if (c.m_PhaseSlot[i] >= 0)
        {
            m_PhaseLists[i][static_cast<size_t>(c.m_PhaseSlot[i])] = nullptr;
            c.m_PhaseSlot[i] = -1;
            m_PhaseHoles[i] = true;
        }
}

// ---- lifecycle ----

void World::AwakeAndEnable(Component& c)
{
    if (c.m_DestroyRequested)
        return;
    if (!c.m_Awoken)
    {
        c.m_Awoken = true;
        c.Awake();
    }
    if (c.m_Enabled && !c.m_EnableCalled && !c.isDestroyed() && c.gameObject().activeInHierarchy())
        EnableComponent(c);
}

void World::EnableComponent(Component& c)
{
    c.m_EnableCalled = true;
    for (uint8_t phase : {PhaseUpdate, PhaseFixedUpdate, PhaseLateUpdate})
        if (c.m_Phases & phase)
        {
            std::vector<Component*>& list = m_PhaseLists[PhaseIndex(phase)];
            c.m_PhaseSlot[PhaseIndex(phase)] = static_cast<int32_t>(list.size());
            list.push_back(&c);
        }
    if (!c.m_Started && !c.m_StartQueued)
    {
        c.m_StartQueued = true;
        m_StartQueue.push_back(&c);
    }
    c.OnEnable();
}

void World::DisableComponent(Component& c)
{
    c.m_EnableCalled = false;
    Unlist(c);
    // May re-enable itself; EnableComponent then runs from inside this call.
    c.OnDisable();
}

void World::Activate(GameObject& object)
{
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* go : subtree)
    {
        if (!go->activeInHierarchy())
            continue;
        // Index loop: Awake may add components.
        for (size_t i = 0; i < go->m_Components.size(); ++i)
            AwakeAndEnable(*go->m_Components[i]);
    }
}

void World::Deactivate(GameObject& object)
{
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* go : subtree)
        for (size_t i = 0; i < go->m_Components.size(); ++i)
        {
            Component& c = *go->m_Components[i];
            if (c.m_EnableCalled)
                DisableComponent(c);
            m_Routines->StopAll(c);
        }
}

// ---- objects ----

GameObject& World::NewObject(std::string name, SceneSlot slot)
{
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    object->m_Slot = slot;
    object->m_ObjectIndex = m_Objects.size();
    GameObject& ref = *object;
    m_Objects.push_back(std::move(object));
    return ref;
}

GameObject& World::CreateGameObject(std::string name, Transform* parent)
{
    GameObject& go = NewObject(std::move(name), SceneSlot::Active);
    if (parent)
        go.transform().SetParent(parent, false);
    return go;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent)
{
    return InstantiateInternal(original, parent, nullptr, nullptr);
}

GameObject& World::Instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent)
{
    return InstantiateInternal(original, parent, &position, &rotation);
}

GameObject& World::InstantiateTemplate(const std::string& templatePath, Transform* parent)
{
    return Instantiate(m_Content->Template(templatePath), parent);
}

GameObject& World::InstantiateInternal(const GameObject& original, Transform* parent,
                                       const glm::vec3* position, const glm::quat* rotation)
{
    Scope scope(*this);
    std::string file = original.isTemplate()
                           ? m_Content->TemplatePathOf(original.transform().root().gameObject())
                           : "copy of '" + original.name() + "'";
    DocumentLoader loader(*this, file, SceneSlot::Loading, DocumentLoader::Mode::Copy);
    Json document = loader.WriteCopy(original);
    GameObject* root = nullptr;
    try
    {
        root = &loader.BuildObject(document, nullptr);
        loader.ResolveReferences();
    }
    catch (...)
    {
        DiscardLoaded(loader.roots());
        throw;
    }
    // Copies of templates or persistent objects start out in the active scene, like new objects.
    root->m_Slot = SceneSlot::Active;
    root->SetName(original.name() + "(Clone)");
    if (parent)
        root->transform().SetParent(parent, false);
    else if (original.transform().parent())
        root->transform().SetPositionAndRotation(original.transform().position(),
                                                 original.transform().rotation());
    if (position)
        root->transform().SetPosition(*position);
    if (rotation)
        root->transform().SetRotation(*rotation);
    if (root->activeInHierarchy())
        Activate(*root);
    return *root;
}

void World::ActivateLoaded(const std::vector<GameObject*>& roots, SceneSlot slot)
{
    for (GameObject* root : roots)
        root->m_Slot = slot;
    if (slot == SceneSlot::Templates)
        return;
    for (GameObject* root : roots)
        if (!root->isDestroyed() && root->activeInHierarchy())
            Activate(*root);
}

void World::DiscardLoaded(const std::vector<GameObject*>& roots)
{
    for (GameObject* root : roots)
        DestroyNow(*root);
    SweepDestroyed();
}

void World::Destroy(Object& object, float delaySeconds)
{
    if (delaySeconds > 0)
    {
        m_DelayedDestroys.push_back({object.life(), &object, m_Clock.time + delaySeconds});
        return;
    }
    if (object.isDestroyed())
        return;
    if (auto* go = dynamic_cast<GameObject*>(&object))
    {
        if (go->isTemplate())
        {
            Log::Error("[scene] template '" + go->name() +
                       "' cannot be destroyed; destroy its copies instead");
            return;
        }
        if (go->m_DestroyRequested)
            return;
        go->m_DestroyRequested = true;
        go->m_DestroyPending = true;
        go->RefreshDoomed();
    }
    else if (auto* c = dynamic_cast<Component*>(&object))
    {
        if (dynamic_cast<Transform*>(c))
        {
            Log::Error("[scene] a Transform cannot be destroyed on its own; destroy '" + c->name() +
                       "' instead");
            return;
        }
        if (c->gameObject().isTemplate())
        {
            Log::Error("[scene] a component of template '" + c->name() + "' cannot be destroyed");
            return;
        }
        if (c->m_DestroyRequested)
            return;
        c->m_DestroyRequested = true;
        c->m_DestroyPending = true;
    }
    else
    {
        Log::Error("[scene] only game objects and components can be destroyed");
        return;
    }
    m_DestroyQueue.push_back(&object);
}

void World::ProcessDelayedDestroys()
{
    std::vector<DelayedDestroy> due;
    std::erase_if(m_DelayedDestroys,
                  [&](const DelayedDestroy& d)
                  {
                      if (!d.life->alive)
                          return true;
                      if (m_Clock.time + 1e-9 >= d.at)
                      {
                          due.push_back(d);
                          return true;
                      }
                      return false;
                  });
    for (const DelayedDestroy& d : due)
        if (d.life->alive)
            Destroy(*d.target);
}

void World::ProcessDestroyQueue()
{
    // A nested call (an OnDestroy that loads a scene at once) works on lists of its own; the sweep
    // waits for the outer one, whose batch still points at what it destroys.
    if (m_DestroyListsInUse)
    {
        DestroyLists own;
        DrainDestroyQueue(own, false);
        return;
    }
    // The world's lists keep their capacity from frame to frame: a large block freed here would make
    // the allocator merge every small block freed so far, a cost that grows with the frame's work.
    {
        m_DestroyListsInUse = true;
        struct Release
        {
            bool& inUse;
            ~Release() { inUse = false; }
        } release{m_DestroyListsInUse};
        DrainDestroyQueue(m_DestroyLists, true);
    }
    SweepDestroyed();
}

void World::DrainDestroyQueue(DestroyLists& lists, bool freeAtOnce)
{
    // OnDestroy may destroy more; keep going until nothing is left. An entry still to come keeps
    // what it points at from being freed before its turn.
    while (!m_DestroyQueue.empty())
    {
        lists.batch.clear(); // what a throwing OnDestroy left behind
        lists.batch.swap(m_DestroyQueue);
        for (Object* o : lists.batch)
        {
            if (auto* go = dynamic_cast<GameObject*>(o))
            {
                go->m_DestroyPending = false;
                if (go->isDestroyed())
                    continue;
                DestroyNow(*go, lists.scratch);
                ReleaseDestroyed(lists.scratch.subtree, freeAtOnce);
            }
            else
            {
                auto* c = static_cast<Component*>(o);
                c->m_DestroyPending = false;
                if (!c->isDestroyed())
                    DestroyComponentNow(*c);
            }
        }
    }
}

void World::DestroyComponentNow(Component& c)
{
    std::shared_ptr<LifeToken> life = c.life();
    if (c.m_EnableCalled)
        DisableComponent(c);
    if (c.m_Awoken && life->alive)
        c.OnDestroy();
    if (!life->alive)
        return;
    MarkGone(c);
    c.m_AwaitingSweep = true;
    m_GoneComponents.push_back(&c);
}

// OnDisable, then OnDestroy, for the objects still below `root` when their turn comes.
void World::RunDestroySteps(const std::vector<GameObject*>& objects, const Transform& root)
{
    auto due = [&](GameObject* go) { return !go->isDestroyed() && go->transform().IsChildOf(root); };
    for (GameObject* go : objects)
        if (due(go))
            for (size_t k = 0; k < go->m_Components.size(); ++k)
            {
                Component& c = *go->m_Components[k];
                if (c.m_EnableCalled)
                    DisableComponent(c);
            }
    for (GameObject* go : objects)
        if (due(go))
            for (size_t k = 0; k < go->m_Components.size(); ++k)
            {
                Component& c = *go->m_Components[k];
                if (c.m_Awoken && !c.isDestroyed() && &c != &go->transform())
                    c.OnDestroy();
            }
}

void World::DestroyNow(GameObject& object)
{
    DestroyScratch scratch;
    DestroyNow(object, scratch);
    ReleaseDestroyed(scratch.subtree, false);
}

void World::DestroyNow(GameObject& object, DestroyScratch& scratch)
{
    std::vector<GameObject*>& stepped = scratch.stepped;
    std::vector<GameObject*>& subtree = scratch.subtree;
    std::vector<GameObject*>& newcomers = scratch.newcomers;
    stepped.clear();
    CollectSubtree(object, stepped);
    for (GameObject* go : stepped)
        go->m_DestroyStepsRun = true;
    RunDestroySteps(stepped, object.transform());
    // OnDestroy may move objects out from under the root (a trail left behind by what drew it) or in;
    // what is below the root afterwards goes, and newcomers get their steps first.
    for (;;)
    {
        subtree.clear();
        CollectSubtree(object, subtree);
        newcomers.clear();
        for (GameObject* go : subtree)
            if (!std::exchange(go->m_DestroyStepsRun, true))
                newcomers.push_back(go);
        if (newcomers.empty())
            break;
        RunDestroySteps(newcomers, object.transform());
        stepped.insert(stepped.end(), newcomers.begin(), newcomers.end());
    }
    for (GameObject* go : subtree)
    {
        for (auto& c : go->m_Components)
            MarkGone(*c);
        go->MarkDestroyed();
    }
    object.transform().DetachFromParent();
    SpareMovedOut(stepped);
}

// Objects moved out from under a destroyed root were disabled with it; they live on.
void World::SpareMovedOut(const std::vector<GameObject*>& stepped)
{
    for (GameObject* go : stepped)
        if (!go->isDestroyed())
        {
            go->m_DestroyStepsRun = false;
            if (go->activeInHierarchy())
                for (size_t k = 0; k < go->m_Components.size(); ++k)
                    AwakeAndEnable(*go->m_Components[k]);
        }
}

void World::MarkGone(Component& c)
{
    Unlist(c);
    c.MarkDestroyed();
    m_SweepDue = true;
}

// A destroyed subtree is freed at once while its objects are still in the cache, unless the
// world's lists still point into it; then it waits for the sweep.
void World::ReleaseDestroyed(const std::vector<GameObject*>& subtree, bool now)
{
    now = now && !OthersPointAt(subtree);
    for (GameObject* go : subtree)
    {
        // Already given up by an earlier destruction (a destroyed object parented under this one).
        if (std::exchange(go->m_Released, true))
            continue;
        if (now)
            FreeObject(*go);
        else
            m_SweepObjects.push_back(go);
    }
}

bool World::OthersPointAt(const std::vector<GameObject*>& subtree) const
{
    for (const GameObject* go : subtree)
    {
        if (go->m_DestroyPending)
            return true;
        for (const auto& c : go->m_Components)
            if (c->m_DestroyPending || c->m_StartQueued || c->m_AwaitingSweep)
                return true;
    }
    return false;
}

void World::FreeObject(GameObject& object)
{
    // Out of the list before its destructors run, which may make objects and grow the list.
    std::unique_ptr<GameObject> owned = std::move(m_Objects[object.m_ObjectIndex]);
    ++m_ObjectHoles;
    owned.reset();
}

void World::CompactObjects()
{
    size_t kept = 0;
    for (auto& go : m_Objects)
        if (go)
        {
            go->m_ObjectIndex = kept;
            m_Objects[kept++] = std::move(go);
        }
    m_Objects.resize(kept);
    m_ObjectHoles = 0;
}

// Frees what was destroyed since the last sweep and is not yet freed: one pass over each list.
void World::SweepDestroyed()
{
    // Inside a batch (a scene loaded at once from an OnDestroy) the batch's pointers must stay valid.
    if (!m_SweepDue || m_DestroyListsInUse)
        return;
    m_SweepDue = false;
    auto gone = [](const Object* o) { return o->isDestroyed(); };
    std::erase_if(m_StartQueue, gone);
    std::erase_if(m_DestroyQueue, gone);
    for (Component* c : m_GoneComponents)
        if (!c->gameObject().isDestroyed())
            std::erase_if(c->gameObject().m_Components,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    m_GoneComponents.clear();
    // Index loop: a destructor may destroy more.
    for (size_t i = 0; i < m_SweepObjects.size(); ++i)
        FreeObject(*m_SweepObjects[i]);
    m_SweepObjects.clear();
    // Holes are closed once they are half the list, so closing them costs little per object freed.
    if (m_ObjectHoles > m_Objects.size() / 2)
        CompactObjects();
}

void World::DontDestroyOnLoad(GameObject& object)
{
    if (object.transform().parent())
    {
        Log::Warning("[scene] only root objects can be kept across scene loads; '" +
                     object.transform().Path() + "' is left in its scene");
        return;
    }
    if (object.m_Slot == SceneSlot::Active)
        object.m_Slot = SceneSlot::Persistent;
}

std::vector<GameObject*> World::RootObjects() const
{
    std::vector<GameObject*> roots;
    for (const auto& go : m_Objects)
        if (go && !go->transform().parent() && !go->isDestroyed() &&
            (go->m_Slot == SceneSlot::Active || go->m_Slot == SceneSlot::Persistent))
            roots.push_back(go.get());
    return roots;
}

GameObject* World::Find(std::string_view path) const
{
    // A bare name matches any active object; a path starts at a root.
    if (path.find('/') == std::string_view::npos)
    {
        for (GameObject* root : RootObjects())
        {
            std::vector<GameObject*> subtree;
            CollectSubtree(*root, subtree);
            for (GameObject* go : subtree)
                if (go->name() == path && go->activeInHierarchy())
                    return go;
        }
        return nullptr;
    }
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = path.substr(first.size() + 1);
    for (GameObject* root : RootObjects())
        if (root->name() == first && root->activeInHierarchy())
        {
            Transform* t = root->transform().Find(rest);
            if (t && t->gameObject().activeInHierarchy())
                return &t->gameObject();
        }
    return nullptr;
}

// ---- scenes ----

void World::LoadScene(const std::string& name)
{
    m_PendingScene = name;
}

void World::UnloadActiveScene()
{
    ForEachSystem([this](WorldSystem& s) { s.OnSceneUnloading(*this); });
    for (GameObject* root : RootObjects())
        if (root->m_Slot == SceneSlot::Active && !root->isDestroyed())
            DestroyNow(*root);
    ProcessDestroyQueue();
}

void World::LoadSceneNow(const std::string& name)
{
    Scope scope(*this);
    std::filesystem::path file = m_Content->ScenePath(name);
    if (!std::filesystem::exists(file))
        throw ContentError(file.string(), "",
                           "scene '" + name + "' not found; add content/scenes/" + name + ".json");
    Json document = Content::LoadJson(file);

    // Build the new scene aside first so a broken file leaves the current scene running.
    DocumentLoader loader(*this, file.string(), SceneSlot::Loading);
    try
    {
        loader.BuildScene(document);
        loader.ResolveReferences();
    }
    catch (...)
    {
        DiscardLoaded(loader.roots());
        throw;
    }

    UnloadActiveScene();
    std::string previous = m_ActiveScene;
    m_ActiveScene = name;
    m_Clock.sceneLoadTime = m_Clock.time;
    ActivateLoaded(loader.roots(), SceneSlot::Active);
    Log::Debug("[scene] loaded scene '" + name + "'");
    activeSceneChanged(previous, name);
    sceneLoaded(name);
    ForEachSystem([this, &name](WorldSystem& s) { s.OnSceneLoaded(*this, name); });
}

void World::Shutdown()
{
    if (m_ShutDown)
        return;
    Scope scope(*this);
    ForEachSystem([this](WorldSystem& s) { s.OnShutdown(*this); });
    m_PendingScene.clear();
    // OnDestroy may create objects; a few rounds catch those too.
    for (int round = 0; round < 4; ++round)
    {
        std::vector<GameObject*> roots = RootObjects();
        if (roots.empty())
            break;
        for (GameObject* root : roots)
            if (!root->isDestroyed())
                DestroyNow(*root);
        ProcessDestroyQueue();
    }
    m_Routines->Clear();
    m_ShutDown = true;
}

void Destroy(Object& object, float delaySeconds)
{
    World::Current().Destroy(object, delaySeconds);
}
void DontDestroyOnLoad(GameObject& object)
{
    object.world().DontDestroyOnLoad(object);
}
} // namespace Engine
