#pragma once
// Seedable pseudo-random generator whose draws are the same on every device:
// xoshiro128** for the raw bits and our own mapping from bits to ints and floats.
#include "core/Maths.h"

#include <array>
#include <cstdint>

namespace Engine
{
class RandomGenerator
{
public:
    // The whole generator state; saving and restoring it replays the same draws.
    struct State
    {
        std::array<uint32_t, 4> s{};
        bool operator==(const State&) const = default;
    };

    RandomGenerator();
    explicit RandomGenerator(uint32_t seed);

    void Seed(uint32_t seed);
    State GetState() const { return m_State; }
    // An all-zero state would only ever draw zeros; it is replaced by the state of seed 0.
    void SetState(const State& state);

    // Raw 32 bits.
    uint32_t NextUInt();
    // Any int32, every value equally likely.
    int32_t NextInt();
    // Uniform in [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    // Uniform in [min, maxInclusive] (either order of bounds).
    float Range(float min, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    float Value();

    Vector3 InsideUnitSphere();
    Vector2 InsideUnitCircle();
    Vector3 OnUnitSphere();

private:
    State m_State;
};

// The one generator shared by the whole process (main thread only).
class Random
{
public:
    static RandomGenerator& Shared();

    static void Seed(uint32_t seed) { Shared().Seed(seed); }
    static RandomGenerator::State GetState() { return Shared().GetState(); }
    static void SetState(const RandomGenerator::State& state) { Shared().SetState(state); }

    static uint32_t NextUInt() { return Shared().NextUInt(); }
    static int32_t NextInt() { return Shared().NextInt(); }
    static int Range(int min, int maxExclusive) { return Shared().Range(min, maxExclusive); }
    static float Range(float min, float maxInclusive) { return Shared().Range(min, maxInclusive); }
    static float Value() { return Shared().Value(); }
    static Vector3 InsideUnitSphere() { return Shared().InsideUnitSphere(); }
    static Vector2 InsideUnitCircle() { return Shared().InsideUnitCircle(); }
    static Vector3 OnUnitSphere() { return Shared().OnUnitSphere(); }
};
} // namespace Engine
