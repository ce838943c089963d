// Costs of the scene layer: copying a template the size of a game unit, destroying many objects in
// one frame, and a frame of many components that update. The last two carry their ceiling, measured
// in the same run: plain C++ objects doing the same work.
#include "core/GlmFields.h"
#include "scene/Behaviour.h"
#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class Part : public Engine::Behaviour
{
public:
    float m_Speed = 1;
    glm::vec3 m_Offset{0};
    std::vector<int> m_Values{1, 2, 3};
    Engine::Ref<Engine::GameObject> m_Link;
    float spin = 0;
    static void Reflect(Engine::Fields<Part>& f)
    {
        f.Field("m_Speed", &Part::m_Speed)
            .Field("m_Offset", &Part::m_Offset)
            .Field("m_Values", &Part::m_Values)
            .Field("m_Link", &Part::m_Link);
    }
    void Update() override { spin += m_Speed; }
};

// The anchor: what a hand-written loop over the same objects costs.
class RawPart
{
public:
    virtual ~RawPart() = default;
    virtual void Update() { spin += speed; }
    float speed = 1;
    float spin = 0;
    std::vector<int> values{1, 2, 3};
};

// The destroy anchor's objects: plain C++ of the scene's shapes and sizes, so the allocator sees
// the same blocks: an object with a name, a life token, its components and its children, a
// placement component and a part like the benchmark's.
class RawComponent
{
public:
    virtual ~RawComponent() = default;
    virtual void OnDestroy() {}
    std::shared_ptr<bool> life = std::make_shared<bool>(true);
    uint64_t id = 0;
    void* owner = nullptr;
    void* type = nullptr;
    uint8_t flags[8] = {};
    int32_t slots[3] = {-1, -1, -1};
};

class RawPlacement final : public RawComponent
{
public:
    void* parent = nullptr;
    std::vector<RawPlacement*> children;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    uint64_t revision = 0;
    glm::mat4 kept{1}; // the transform's kept world matrix
    uint64_t keptAt = 0;
};

class RawPartComponent final : public RawComponent
{
public:
    void OnDestroy() override { spin = 0; }
    float speed = 1;
    glm::vec3 offset{0};
    std::vector<int> values{1, 2, 3};
    std::shared_ptr<bool> link;
    void* linkTarget = nullptr;
    float spin = 0;
};

class RawObject
{
public:
    virtual ~RawObject() = default;
    std::shared_ptr<bool> life = std::make_shared<bool>(true);
    uint64_t id = 0;
    void* world = nullptr;
    std::string name = "part";
    std::string tag = "Untagged";
    int layer = 0;
    bool dead = false;
    RawPlacement* placement = nullptr;
    std::vector<std::unique_ptr<RawComponent>> components;
    std::vector<RawObject*> children;
};

// Objects destroyed in a game were made long before: each measurement starts with cold caches, so
// the figure does not hinge on whether N objects happen to fit in them. Reading (not writing) the
// buffer leaves no dirty lines whose write-back would fall into the timed work.
void EvictCaches()
{
    static std::vector<char> buffer(64 << 20, 1);
    long sum = 0;
    for (size_t i = 0; i < buffer.size(); i += 64)
        sum += buffer[i];
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}
} // namespace

ENGINE_REGISTER_COMPONENT(Part, "BenchPart");

namespace
{
// A root with eight children, two components each, linking back to the root.
const char* kUnit =
    R"({"name": "Unit", "components": [{"type": "BenchPart"}, {"type": "BenchPart"}], "children": [
  {"name": "A", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]},
  {"name": "B", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]},
  {"name": "C", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]},
  {"name": "D", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]},
  {"name": "E", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]},
  {"name": "F", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]},
  {"name": "G", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]},
  {"name": "H", "components": [{"type": "BenchPart", "m_Link": ""}, {"type": "BenchPart"}]}]})";

void InstantiateTemplate(benchmark::State& state)
{
    Engine::Testing::TempDir content;
    content.Write("templates/Unit.json", kUnit);
    Engine::World world(Engine::WorldOptions{content.path(), true});
    Engine::World::Scope scope(world);
    Engine::GameObject& proto = world.content().Template("Unit");
    for (auto _ : state)
    {
        Engine::GameObject& copy = world.Instantiate(proto);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        world.Destroy(copy);
        world.Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(InstantiateTemplate)->Unit(benchmark::kMicrosecond);

// N objects, each an updating component with a child, made the same way for every N and left to
// run a frame, as objects destroyed in a game were made long before.
std::vector<Engine::GameObject*> MakeParts(Engine::World& world, int n)
{
    std::vector<Engine::GameObject*> objects;
    objects.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        Engine::GameObject& go = world.CreateGameObject("part");
        go.AddComponent<Part>();
        world.CreateGameObject("child", &go.transform()).AddComponent<Part>();
        objects.push_back(&go);
    }
    world.Step(1.0f / 60.0f);
    return objects;
}

// The timed work, kept out of line so a profiler can select it by name.
[[gnu::noinline]] void DestroyInOneFrame(Engine::World& world,
                                         const std::vector<Engine::GameObject*>& objects)
{
    for (Engine::GameObject* go : objects)
        world.Destroy(*go);
    world.Step(1.0f / 60.0f);
}

// The anchor's objects, made like MakeParts makes ours: a root with a child, each with its
// placement and a part, all owned by one list.
std::vector<RawObject*> MakePlain(std::vector<std::unique_ptr<RawObject>>& all, int n)
{
    auto make = [&all]
    {
        auto object = std::make_unique<RawObject>();
        auto placement = std::make_unique<RawPlacement>();
        object->placement = placement.get();
        object->components.push_back(std::move(placement));
        object->components.push_back(std::make_unique<RawPartComponent>());
        all.push_back(std::move(object));
        return all.back().get();
    };
    std::vector<RawObject*> roots;
    roots.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        RawObject* root = make();
        RawObject* child = make();
        root->children.push_back(child);
        root->placement->children.push_back(child->placement);
        roots.push_back(root);
    }
    return roots;
}

// The same work by hand: each root's objects get their components' last call and are marked,
// then one pass frees every marked object.
[[gnu::noinline]] void DeletePlain(std::vector<std::unique_ptr<RawObject>>& all,
                                   const std::vector<RawObject*>& roots)
{
    auto destroy = [](RawObject& object, auto& self) -> void
    {
        for (auto& c : object.components)
            c->OnDestroy();
        *object.life = false;
        object.dead = true;
        for (RawObject* child : object.children)
            self(*child, self);
    };
    for (RawObject* root : roots)
        destroy(*root, destroy);
    std::erase_if(all, [](const std::unique_ptr<RawObject>& o) { return o->dead; });
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One round: N objects destroyed in one frame, then the anchor doing the same by hand; both start
// from cold caches. Returns the two times in seconds.
std::pair<double, double> DestroyRound(Engine::World& world, int n)
{
    std::vector<Engine::GameObject*> objects = MakeParts(world, n);
    EvictCaches();
    auto start = Clock::now();
    DestroyInOneFrame(world, objects);
    double ours = Seconds(start, Clock::now());

    std::vector<std::unique_ptr<RawObject>> all;
    all.reserve(2 * static_cast<size_t>(n));
    std::vector<RawObject*> roots = MakePlain(all, n);
    EvictCaches();
    auto rawStart = Clock::now();
    DeletePlain(all, roots);
    return {ours, Seconds(rawStart, Clock::now())};
}

// The cost per object should not grow with N. Two untimed rounds first let the allocator and the
// world's tables reach their size for N; the figures are medians over the timed rounds, so a burst
// of load on the machine does not move them.
void DestroyObjects(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine::Testing::TempDir content;
    Engine::World world(Engine::WorldOptions{content.path(), true});
    Engine::World::Scope scope(world);
    for (int warmUp = 0; warmUp < 2; ++warmUp)
        DestroyRound(world, n);
    std::vector<double> ours, raw;
    for (auto _ : state)
    {
        auto [ourTime, rawTime] = DestroyRound(world, n);
        ours.push_back(ourTime);
        raw.push_back(rawTime);
        state.SetIterationTime(ourTime);
    }
    const double oursMedian = Median(ours), rawMedian = Median(raw);
    state.counters["us_per_object"] = oursMedian / n * 1e6;
    state.counters["ms_per_frame"] = oursMedian * 1e3;
    state.counters["raw_us_per_object"] = rawMedian / n * 1e6;
    state.counters["raw_ms_per_frame"] = rawMedian * 1e3;
    state.counters["ratio_to_raw"] = oursMedian / rawMedian;
}
BENCHMARK(DestroyObjects)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Iterations(21)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A frame of N updating components against a plain loop calling the same virtual Update.
void FrameWithUpdatingComponents(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Engine::Testing::TempDir content;
    Engine::World world(Engine::WorldOptions{content.path(), true});
    Engine::World::Scope scope(world);
    std::vector<std::unique_ptr<RawPart>> plain;
    for (int i = 0; i < n; ++i)
    {
        world.CreateGameObject("part").AddComponent<Part>();
        plain.push_back(std::make_unique<RawPart>());
    }
    world.Step(1.0f / 60.0f);
    double ours = 0, raw = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        world.Step(1.0f / 60.0f);
        auto middle = Clock::now();
        for (auto& p : plain)
            p->Update();
        benchmark::ClobberMemory();
        auto end = Clock::now();
        ours += Seconds(start, middle);
        raw += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    double iterations = static_cast<double>(state.iterations());
    state.counters["components"] = n;
    state.counters["us_per_frame"] = ours / iterations * 1e6;
    state.counters["raw_us_per_frame"] = raw / iterations * 1e6;
    state.counters["ratio_to_raw"] = ours / raw;
}
BENCHMARK(FrameWithUpdatingComponents)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
