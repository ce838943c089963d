#pragma once
// A particle system: emits particles from a shape (continuously and in bursts), moves
// them under their velocity and gravity, and fades their colour and size over their
// life. It simulates in Update whether or not anything is drawn, so game code sees the
// same particles headless. Draws must go through the system's random generator, which
// is seeded from Engine::Random (or m_Seed) so a seeded run repeats exactly.
#include "core/AnimationCurve.h"
#include "core/Color.h"
#include "core/Fields.h"
#include "core/Random.h"
#include "render/Material.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace Engine
{
struct Particle
{
    glm::vec3 position{0.0f}; // in the system's simulation space
    glm::vec3 velocity{0.0f};
    Color startColor = Color::white;
    Color color = Color::white; // start colour times colour over life
    float startSize = 1.0f;
    float size = 1.0f; // start size times size over life
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    uint32_t randomSeed = 0;

    float normalizedAge() const
    {
        return startLifetime > 0 ? 1.0f - remainingLifetime / startLifetime : 1.0f;
    }
};

// A constant, or a uniform pick between two values for each particle.
struct MinMaxFloat
{
    float min = 0.0f;
    float max = 0.0f;
    MinMaxFloat() = default;
    MinMaxFloat(float constant) : min(constant), max(constant) {}
    MinMaxFloat(float a, float b) : min(a), max(b) {}
};
struct MinMaxColor
{
    Color min = Color::white;
    Color max = Color::white;
    MinMaxColor() = default;
    MinMaxColor(const Color& c) : min(c), max(c) {}
    MinMaxColor(const Color& a, const Color& b) : min(a), max(b) {}
};

struct ParticleBurst
{
    float time = 0.0f;
    int minCount = 10;
    int maxCount = 10;
    int cycles = 1; // 0: every interval for the whole duration
    float interval = 0.01f;
    float probability = 1.0f;
    static void Reflect(Fields<ParticleBurst>& f)
    {
        f.Field("time", &ParticleBurst::time)
            .Field("minCount", &ParticleBurst::minCount)
            .Field("maxCount", &ParticleBurst::maxCount)
            .Field("cycles", &ParticleBurst::cycles)
            .Field("interval", &ParticleBurst::interval)
            .Field("probability", &ParticleBurst::probability);
    }
};

struct ColorKey
{
    float time = 0.0f;
    Color color = Color::white;
    static void Reflect(Fields<ColorKey>& f);
};

enum class ParticleSimulationSpace : int
{
    Local = 0,
    World = 1,
};

enum class ParticleShape : int
{
    Point = 0,
    Sphere = 1,
    Hemisphere = 2, // the half in front (+z)
    Cone = 3,       // opening along +z
    Box = 4,
    Circle = 5, // in the xz plane, moving outwards
};

enum class ParticleSystemStopBehavior : int
{
    StopEmittingAndClear = 0,
    StopEmitting = 1,
};

// Overrides for one Emit call; what is unset comes from the system's settings.
struct EmitParams
{
    std::optional<glm::vec3> position; // simulation space
    bool applyShapeToPosition = false; // add the shape's offset to `position`
    std::optional<glm::vec3> velocity;
    std::optional<float> startSize;
    std::optional<float> startLifetime;
    std::optional<Color> startColor;
};

class ParticleSystem final : public Behaviour
{
public:
    void Play();
    void Pause();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear();
    // Emits now whether or not the system is playing (up to the particle limit).
    void Emit(int count);
    void Emit(const EmitParams& params, int count);
    // Advances the system by `seconds` (Update does this each frame with the frame time).
    void Simulate(float seconds);

    // Playing: started and not stopped; a finished non-looping system plays until its last particle dies.
    bool isPlaying() const { return m_Playing && !m_Paused; }
    bool isPaused() const { return m_Paused; }
    bool isEmitting() const { return m_Playing && !m_Paused && !m_EmissionDone; }
    bool isStopped() const { return !m_Playing && m_Particles.empty(); }
    bool IsAlive() const { return isPlaying() || !m_Particles.empty(); }
    float time() const { return m_Time; } // playback position within the duration
    float duration() const { return m_Duration; }
    int particleCount() const { return static_cast<int>(m_Particles.size()); }
    int maxParticles() const { return m_MaxParticles; }
    void SetMaxParticles(int max);

    // Copies the live particles into `out` (resized to at least their count); returns the count.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles by the first `count` of `particles`; ones with no life left are dropped.
    void SetParticles(const std::vector<Particle>& particles, int count);
    void SetParticles(const std::vector<Particle>& particles)
    {
        SetParticles(particles, static_cast<int>(particles.size()));
    }
    const std::vector<Particle>& particles() const { return m_Particles; }

    // Particle positions in world space.
    glm::vec3 ToWorld(const glm::vec3& simulationPoint) const;
    Material* material() const { return m_Material.Get(); }
    void SetMaterial(Material* material) { m_Material = Ref<Material>(material); }
    RandomGenerator& random() { return m_Random; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(Fields<ParticleSystem>& f);

    float m_Duration = 5.0f;
    bool m_Looping = true;
    bool m_PlayOnAwake = true;
    float m_StartDelay = 0.0f;
    MinMaxFloat m_StartLifetime{5.0f};
    MinMaxFloat m_StartSpeed{5.0f};
    MinMaxFloat m_StartSize{1.0f};
    MinMaxColor m_StartColor{Color::white};
    float m_GravityModifier = 0.0f;
    float m_Drag = 0.0f; // fraction of speed lost per second
    ParticleSimulationSpace m_SimulationSpace = ParticleSimulationSpace::Local;
    int m_MaxParticles = 1000;
    float m_RateOverTime = 10.0f;
    float m_RateOverDistance = 0.0f;
    std::vector<ParticleBurst> m_Bursts;
    ParticleShape m_Shape = ParticleShape::Cone;
    float m_ShapeRadius = 1.0f;
    float m_ShapeAngle = 25.0f;
    glm::vec3 m_ShapeBoxSize{1.0f};
    std::vector<ColorKey> m_ColorOverLifetime; // empty: unchanged
    AnimationCurve m_SizeOverLifetime;         // empty: unchanged
    bool m_AutoRandomSeed = true;
    uint32_t m_Seed = 0;
    Ref<Material> m_Material;

private:
    void EmitOne(const EmitParams* params);
    void RunEmission(float dt);
    Color ColorAt(float normalizedAge) const;

    std::vector<Particle> m_Particles;
    RandomGenerator m_Random;
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_EmissionDone = false;
    float m_Time = 0.0f;
    float m_DelayLeft = 0.0f;
    float m_RateAccumulator = 0.0f;
    std::vector<int> m_BurstCyclesDone;
    glm::vec3 m_LastPosition{0.0f};
};

template <> struct FieldTraits<MinMaxFloat>
{
    static void Read(const Json& j, MinMaxFloat& v, FieldContext& ctx);
    static Json Write(const MinMaxFloat& v, FieldContext& ctx);
};
template <> struct FieldTraits<MinMaxColor>
{
    static void Read(const Json& j, MinMaxColor& v, FieldContext& ctx);
    static Json Write(const MinMaxColor& v, FieldContext& ctx);
};
} // namespace Engine
