#pragma once
// The game clock. World::Step advances it; game code reads it through Time.
#include <cstdint>

namespace Engine
{
struct Clock
{
    float deltaTime = 0; // scaled; the fixed step while FixedUpdate runs
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f; // longest game-time step one frame may take
    float timeScale = 1;
    double time = 0; // game time; the fixed time while FixedUpdate runs
    double fixedTime = 0;
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double sceneLoadTime = 0; // game time when the active scene finished loading
    int64_t frameCount = 0;
    bool inFixedStep = false;

    double timeSinceLevelLoad() const { return time - sceneLoadTime; }
};

class World;

// Reads the clock of the current world (see World::Scope).
namespace Time
{
float deltaTime();
float unscaledDeltaTime();
float smoothDeltaTime();
float fixedDeltaTime();
float timeScale();
void SetTimeScale(float scale);
float time();
float unscaledTime();
float realtimeSinceStartup();
float timeSinceLevelLoad();
int64_t frameCount();
} // namespace Time
} // namespace Engine
