/*
 * Turns elapsed time into particle births, motion and deaths. Update passes the frame time to
 * Simulate, which moves and ages the existing particles, removes the dead, and then lets
 * RunEmission work out how many new ones are due; EmitOne builds each of those. Play, Pause and
 * Stop mostly set flags and counters that the next Simulate acts on, so they emit nothing
 * themselves. The system's own random generator is shared by bursts and particle creation, so the
 * order of draws is part of the result. The last functions convert constant-or-range settings to
 * and from JSON.
 */
#include "render/ParticleSystem.h"

#include "core/ColorFields.h"
#include "core/CurveFields.h"
#include "core/GlmFields.h"
#include "render/RenderSystem.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::ParticleSystem, "ParticleSystem");

namespace
{
constexpr float kGravity = 9.81f;
} // namespace

void ColorKey::Reflect(Fields<ColorKey>& f)
{
    f.Field("time", &ColorKey::time).Field("color", &ColorKey::color);
}

// Lists settings only; playback state such as m_Time, the counters and the live particles is not
// exposed here.
void ParticleSystem::Reflect(Fields<ParticleSystem>& f)
{
    f.Field("m_Duration", &ParticleSystem::m_Duration)
        .Field("m_Looping", &ParticleSystem::m_Looping)
        .Field("m_PlayOnAwake", &ParticleSystem::m_PlayOnAwake)
        .Field("m_StartDelay", &ParticleSystem::m_StartDelay)
        .Field("m_StartLifetime", &ParticleSystem::m_StartLifetime)
        .Field("m_StartSpeed", &ParticleSystem::m_StartSpeed)
        .Field("m_StartSize", &ParticleSystem::m_StartSize)
        .Field("m_StartColor", &ParticleSystem::m_StartColor)
        .Field("m_GravityModifier", &ParticleSystem::m_GravityModifier)
        .Field("m_Drag", &ParticleSystem::m_Drag)
        .Field("m_SimulationSpace", &ParticleSystem::m_SimulationSpace)
        .Field("m_MaxParticles", &ParticleSystem::m_MaxParticles)
        .Field("m_RateOverTime", &ParticleSystem::m_RateOverTime)
        .Field("m_RateOverDistance", &ParticleSystem::m_RateOverDistance)
        .Field("m_Bursts", &ParticleSystem::m_Bursts)
        .Field("m_Shape", &ParticleSystem::m_Shape)
        .Field("m_ShapeRadius", &ParticleSystem::m_ShapeRadius)
        .Field("m_ShapeAngle", &ParticleSystem::m_ShapeAngle)
        .Field("m_ShapeBoxSize", &ParticleSystem::m_ShapeBoxSize)
        .Field("m_ColorOverLifetime", &ParticleSystem::m_ColorOverLifetime)
        .Field("m_SizeOverLifetime", &ParticleSystem::m_SizeOverLifetime)
        .Field("m_AutoRandomSeed", &ParticleSystem::m_AutoRandomSeed)
        .Field("m_Seed", &ParticleSystem::m_Seed)
        .Field("m_Material", &ParticleSystem::m_Material);
}

void ParticleSystem::Awake()
{
    // Seeding comes before anything in this class draws from the generator. m_Seed matters only
    // when m_AutoRandomSeed is off.
    m_Random.Seed(m_AutoRandomSeed ? Random::NextUInt() : m_Seed);
    m_LastPosition = transform().position();
    if (m_PlayOnAwake)
        Play();
}

void ParticleSystem::OnEnable()
{
    Render::RenderSystem::Of(world()).Add(*this);
}
void ParticleSystem::OnDisable()
{
    Render::RenderSystem::Of(world()).Remove(*this);
}

void ParticleSystem::Update()
{
    Simulate(Time::deltaTime());
}

// Has three outcomes: a paused system resumes where it was, one still emitting is left alone, and
// otherwise playback restarts from zero. A restart keeps particles that are still alive.
void ParticleSystem::Play()
{
    if (m_Paused)
    {
        m_Paused = false;
        return;
    }
    if (m_Playing && !m_EmissionDone)
        return;
    m_Playing = true;
    m_EmissionDone = false;
    m_Time = 0.0f;
    m_DelayLeft = m_StartDelay;
    m_RateAccumulator = 0.0f;
    m_BurstCyclesDone.assign(m_Bursts.size(), 0);
    // Forgets movement made before the restart, so that rate over distance does not emit for it.
    m_LastPosition = transform().position();
}

// Does nothing on a stopped system, so particles left over from before Stop keep moving and
// ageing.
void ParticleSystem::Pause()
{
    if (m_Playing)
        m_Paused = true;
}

// With StopEmitting the live particles stay, and Simulate goes on ageing them until they die.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior)
{
    m_Playing = false;
    m_Paused = false;
    m_EmissionDone = true;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear)
        Clear();
}

void ParticleSystem::Clear()
{
    m_Particles.clear();
}

void ParticleSystem::SetMaxParticles(int max)
{
    m_MaxParticles = std::max(0, max);
    // Shrinking cuts from the back of the list. Emission appends there and removal keeps the
    // order, so the particles emitted last go first.
    if (static_cast<int>(m_Particles.size()) > m_MaxParticles)
        m_Particles.resize(m_MaxParticles);
}

void ParticleSystem::Emit(int count)
{
    for (int i = 0; i < count; ++i)
        EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count)
{
    for (int i = 0; i < count; ++i)
        EmitOne(&params);
}

// Builds one particle from the shape, the settings and the optional overrides; a null params means
// settings only. At the limit the request is dropped, not postponed.
void ParticleSystem::EmitOne(const EmitParams* params)
{
    if (static_cast<int>(m_Particles.size()) >= m_MaxParticles)
        return;
    // In a seeded run, adding, removing or reordering draws below changes every later particle.
    // Overriding lifetime, size or colour skips that draw, while the shape and speed are drawn
    // even when position and velocity are overridden.
    RandomGenerator& r = m_Random;
    // Shape: a local offset and a direction of travel.
    glm::vec3 offset(0.0f), direction(0.0f, 0.0f, 1.0f);
    switch (m_Shape)
    {
    case ParticleShape::Point:
        direction = r.OnUnitSphere();
        break;
    case ParticleShape::Sphere:
        offset = r.InsideUnitSphere() * m_ShapeRadius;
        // An offset almost at the centre has no usable direction, and normalizing a zero vector
        // would divide by zero, so a random direction is taken instead.
        direction = glm::length(offset) > 1e-6f ? glm::normalize(offset) : r.OnUnitSphere();
        break;
    case ParticleShape::Hemisphere:
        offset = r.InsideUnitSphere() * m_ShapeRadius;
        // Mirrors the back half of the sphere to the front, so no sample has to be rejected.
        offset.z = std::abs(offset.z);
        direction = glm::length(offset) > 1e-6f ? glm::normalize(offset) : glm::vec3(0, 0, 1);
        break;
    case ParticleShape::Cone:
    {
        glm::vec2 disc = r.InsideUnitCircle();
        offset = glm::vec3(disc.x, disc.y, 0.0f) * m_ShapeRadius;
        // The tilt grows with distance from the axis: the centre goes straight along +z and the
        // rim leans by the full angle. At 45 degrees the spread is 1, so a rim point (1, 0) heads
        // along (1, 0, 1) before normalizing. The clamp to 89 keeps the tangent from blowing up
        // near 90.
        float spread = std::tan(glm::radians(std::clamp(m_ShapeAngle, 0.0f, 89.0f)));
        direction = glm::normalize(glm::vec3(disc.x * spread, disc.y * spread, 1.0f));
        break;
    }
    case ParticleShape::Box:
        offset = glm::vec3(r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f)) * m_ShapeBoxSize;
        direction = glm::vec3(0, 0, 1);
        break;
    case ParticleShape::Circle:
    {
        float angle = r.Range(0.0f, glm::two_pi<float>());
        // The square root spreads particles evenly over the disc's area. A draw of 0.25 gives half
        // the radius, and the inner half-radius disc holds just a quarter of the area; without the
        // root they would crowd the centre.
        float radius = m_ShapeRadius * std::sqrt(r.Value());
        direction = glm::vec3(std::cos(angle), 0.0f, std::sin(angle));
        offset = direction * radius;
        break;
    }
    }

    Particle p;
    p.startLifetime = params && params->startLifetime ? *params->startLifetime
                                                      : r.Range(m_StartLifetime.min, m_StartLifetime.max);
    // Keeps the lifetime above zero, even for an override, because normalizedAge divides by it.
    p.startLifetime = std::max(1e-4f, p.startLifetime);
    p.remainingLifetime = p.startLifetime;
    p.startSize =
        params && params->startSize ? *params->startSize : r.Range(m_StartSize.min, m_StartSize.max);
    if (params && params->startColor)
        p.startColor = *params->startColor;
    else
        p.startColor = Color::Lerp(m_StartColor.min, m_StartColor.max, r.Value());
    float speed = r.Range(m_StartSpeed.min, m_StartSpeed.max);
    p.randomSeed = r.NextUInt();

    const bool world = m_SimulationSpace == ParticleSimulationSpace::World;
    // A given position already fixes the place in simulation space, so at most the shape's offset
    // is added to it. Without one, the offset is a point relative to the object and goes through
    // the full transform in world space.
    if (params && params->position)
        p.position = *params->position + (params->applyShapeToPosition
                                              ? (world ? transform().TransformVector(offset) : offset)
                                              : glm::vec3(0.0f));
    else
        p.position = world ? transform().TransformPoint(offset) : offset;
    if (params && params->velocity)
        p.velocity = *params->velocity;
    else
        p.velocity = (world ? transform().TransformDirection(direction) : direction) * speed;
    // Colour and size are set for age zero here because Simulate emits after its update loop, so a
    // new particle is visible before that loop first reaches it.
    p.color = p.startColor * ColorAt(0.0f);
    p.size = p.startSize * (m_SizeOverLifetime.length() ? m_SizeOverLifetime.Evaluate(0.0f) : 1.0f);
    m_Particles.push_back(p);
}

// Finds the first key at or after t and blends from the key before it, which relies on keys being
// in ascending time. With keys at 0.2 and 0.6, t = 0.3 gives a blend of 0.25. Outside the keys the
// nearest end colour holds.
Color ParticleSystem::ColorAt(float t) const
{
    if (m_ColorOverLifetime.empty())
        return Color::white;
    if (t <= m_ColorOverLifetime.front().time)
        return m_ColorOverLifetime.front().color;
    for (size_t i = 1; i < m_ColorOverLifetime.size(); ++i)
    {
        const ColorKey& a = m_ColorOverLifetime[i - 1];
        const ColorKey& b = m_ColorOverLifetime[i];
        if (t <= b.time)
            return Color::Lerp(a.color, b.color, b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0f);
    }
    return m_ColorOverLifetime.back().color;
}

void ParticleSystem::Simulate(float dt)
{
    if (m_Paused || dt <= 0)
        return;
    glm::vec3 gravity(0.0f, -kGravity * m_GravityModifier, 0.0f);
    // Local particles keep their velocity in the object's axes, so world-down gravity has to be
    // turned into those axes to keep pulling down when the object is rotated.
    if (m_SimulationSpace == ParticleSimulationSpace::Local)
        gravity = transform().InverseTransformDirection(gravity);
    // A linear approximation of drag for this step: drag 2 with dt 0.1 keeps 0.8 of the velocity.
    // With dt 0.6 the factor would be -0.2, and the clamp stops the particle instead of reversing
    // it.
    float keep = std::clamp(1.0f - m_Drag * dt, 0.0f, 1.0f);
    const bool sizeCurve = m_SizeOverLifetime.length() > 0;
    for (Particle& p : m_Particles)
    {
        p.remainingLifetime -= dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        float age = std::clamp(p.normalizedAge(), 0.0f, 1.0f);
        p.color = p.startColor * ColorAt(age);
        p.size = p.startSize * (sizeCurve ? m_SizeOverLifetime.Evaluate(age) : 1.0f);
    }
    // The dead go before emission runs, so their places under the particle limit are free for new
    // ones in the same step.
    std::erase_if(m_Particles, [](const Particle& p) { return p.remainingLifetime <= 0; });

    if (m_Playing && !m_EmissionDone)
        RunEmission(dt);
    // A finished non-looping system stops once its last particle has died.
    if (m_Playing && m_EmissionDone && m_Particles.empty())
        m_Playing = false;
}

// Emits what falls due during dt, from the rate over time, the bursts and the distance moved.
// Fractions of a particle are carried over in m_RateAccumulator.
void ParticleSystem::RunEmission(float dt)
{
    if (m_DelayLeft > 0)
    {
        m_DelayLeft -= dt;
        if (m_DelayLeft > 0)
            return;
        // The delay is now negative by the time that overran it. With 0.3 left and a step of 0.5
        // it reaches -0.2, so 0.2 seconds remain for emission.
        dt = -m_DelayLeft;
        m_DelayLeft = 0;
    }
    const float duration = std::max(1e-3f, m_Duration);
    float remaining = dt;
    // Walk the step across loop boundaries so bursts at the start of each loop fire.
    while (remaining > 0 && !m_EmissionDone)
    {
        // Stops each pass at the end of the loop, so a long step is split at that boundary.
        float step = std::min(remaining, duration - m_Time);
        float to = m_Time + step;
        m_RateAccumulator += m_RateOverTime * step;
        // Only whole particles are emitted. At rate 10 a step of 0.25 adds 2.5, so an accumulator
        // that was empty emits 2 and carries 0.5 into the next step.
        int count = static_cast<int>(m_RateAccumulator);
        m_RateAccumulator -= count;
        Emit(count);
        // m_Bursts is public and can change size during playback; matching the counters keeps
        // index i valid, at the price of restarting all the counts.
        if (m_BurstCyclesDone.size() != m_Bursts.size())
            m_BurstCyclesDone.assign(m_Bursts.size(), 0);
        for (size_t i = 0; i < m_Bursts.size(); ++i)
        {
            const ParticleBurst& b = m_Bursts[i];
            for (;;)
            {
                int cycle = m_BurstCyclesDone[i];
                if (b.cycles > 0 && cycle >= b.cycles)
                    break;
                // The floor on the interval makes each cycle later than the one before. With an
                // interval of 0 and unlimited cycles the time would never pass the end of the
                // step, and this loop would not finish.
                float at = b.time + cycle * std::max(1e-3f, b.interval);
                if (at >= duration || at > to)
                    break;
                // Counted before the probability draw, so a cycle that fails its draw is used up
                // and not tried again on the next step.
                ++m_BurstCyclesDone[i];
                if (b.probability >= 1.0f || m_Random.Value() < b.probability)
                    Emit(m_Random.Range(std::min(b.minCount, b.maxCount),
                                        std::max(b.minCount, b.maxCount) + 1));
            }
        }
        m_Time = to;
        remaining -= step;
        // The tolerance accepts a position that rounding left just short of the end. Looping then
        // rewinds the time and burst counts, but keeps the fractional particle.
        if (m_Time >= duration - 1e-6f)
        {
            if (m_Looping)
            {
                m_Time = 0.0f;
                m_BurstCyclesDone.assign(m_Bursts.size(), 0);
            }
            else
            {
                m_Time = duration;
                m_EmissionDone = true;
            }
        }
    }
    if (m_RateOverDistance > 0)
    {
        glm::vec3 now = transform().position();
        float moved = glm::length(now - m_LastPosition);
        m_LastPosition = now;
        m_RateAccumulator += moved * m_RateOverDistance;
        int count = static_cast<int>(m_RateAccumulator);
        m_RateAccumulator -= count;
        Emit(count);
    }
}

// Never shrinks out, so entries beyond the returned count may be left from earlier use; callers
// should rely on the count and not on out.size().
int ParticleSystem::GetParticles(std::vector<Particle>& out) const
{
    if (out.size() < m_Particles.size())
        out.resize(m_Particles.size());
    std::copy(m_Particles.begin(), m_Particles.end(), out.begin());
    return static_cast<int>(m_Particles.size());
}

void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count)
{
    // The limit applies before dead particles are dropped, so fewer than count may remain: with
    // count 5, a limit of 3 and one dead among the first three, two are kept.
    count = std::clamp(count, 0, std::min(static_cast<int>(particles.size()), m_MaxParticles));
    m_Particles.assign(particles.begin(), particles.begin() + count);
    std::erase_if(m_Particles, [](const Particle& p) { return p.remainingLifetime <= 0; });
}

glm::vec3 ParticleSystem::ToWorld(const glm::vec3& p) const
{
    return m_SimulationSpace == ParticleSimulationSpace::World ? p : transform().TransformPoint(p);
}

// Takes a pair in the order given, without sorting it. Any other form is reported through ctx and
// leaves v unassigned here.
void FieldTraits<MinMaxFloat>::Read(const Json& j, MinMaxFloat& v, FieldContext& ctx)
{
    if (j.is_number())
    {
        v = MinMaxFloat(j.get<float>());
        return;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
    {
        v = MinMaxFloat(j[0].get<float>(), j[1].get<float>());
        return;
    }
    ctx.Fail("expected a number or [min, max], got " + j.dump());
}

// Equal ends collapse to a single number, which Read turns back into the same constant.
Json FieldTraits<MinMaxFloat>::Write(const MinMaxFloat& v, FieldContext&)
{
    return v.min == v.max ? Json(v.min) : Json::array({v.min, v.max});
}

// The first element tells the forms apart: in a pair it is an array or a string, while a single
// colour written as an array starts with a number.
void FieldTraits<MinMaxColor>::Read(const Json& j, MinMaxColor& v, FieldContext& ctx)
{
    // Two colours: [[r, g, b, a], "#RRGGBB"]; one colour: [r, g, b, a] or "#RRGGBB".
    if (j.is_array() && j.size() == 2 && (j[0].is_array() || j[0].is_string()))
    {
        Color a, b;
        FieldTraits<Color>::Read(j[0], a, ctx);
        FieldTraits<Color>::Read(j[1], b, ctx);
        v = MinMaxColor(a, b);
        return;
    }
    Color c;
    FieldTraits<Color>::Read(j, c, ctx);
    v = MinMaxColor(c);
}

Json FieldTraits<MinMaxColor>::Write(const MinMaxColor& v, FieldContext& ctx)
{
    if (v.min == v.max)
        return FieldTraits<Color>::Write(v.min, ctx);
    return Json::array({FieldTraits<Color>::Write(v.min, ctx), FieldTraits<Color>::Write(v.max, ctx)});
}
} // namespace Engine
