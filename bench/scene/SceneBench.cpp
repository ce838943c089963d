// Costs of the scene layer: copying a template the size of a game unit, and a frame of
// many components that update.
#include "core/GlmFields.h"
#include "scene/Behaviour.h"
#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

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

void FrameWithUpdatingComponents(benchmark::State& state)
{
    Engine::Testing::TempDir content;
    Engine::World world(Engine::WorldOptions{content.path(), true});
    Engine::World::Scope scope(world);
    for (int i = 0; i < state.range(0); ++i)
        world.CreateGameObject("part").AddComponent<Part>();
    for (auto _ : state)
        world.Step(1.0f / 60.0f);
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(FrameWithUpdatingComponents)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
