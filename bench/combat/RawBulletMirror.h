#pragma once
// The ceiling of a physics frame: a bare Bullet world holding the same bodies and shapes as an
// engine world, whose poses and velocities are copied across before each raw step, so the raw
// step simulates exactly what the engine's step did.
#include <memory>
#include <utility>

namespace Engine
{
class World;
}

class RawBulletMirror
{
public:
    explicit RawBulletMirror(Engine::World& world);
    ~RawBulletMirror();

    // Rebuilds the raw world when bodies came or went (shells, debris).
    void Sync();
    // One fixed step of the raw world.
    void Step(float dt);
    int bodyCount() const;

    // One frame of `world` (its fixed steps included), then as many raw steps as the frame took:
    // the seconds of each, measured side by side.
    std::pair<double, double> TimeFrame(Engine::World& world, float frameSeconds);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
