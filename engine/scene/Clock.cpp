/*
 * Answers each Time call from the clock of whichever world is current at that moment, so nothing
 * is kept between calls.
 */
#include "scene/Clock.h"

#include "scene/World.h"

namespace Engine::Time
{
namespace
{
Clock& C()
{
    return World::Current().clock();
}
} // namespace

float deltaTime()
{
    return C().deltaTime;
}
float unscaledDeltaTime()
{
    return C().unscaledDeltaTime;
}
float smoothDeltaTime()
{
    return C().smoothDeltaTime;
}
float fixedDeltaTime()
{
    return C().fixedDeltaTime;
}
float timeScale()
{
    return C().timeScale;
}
// A negative scale is stored as 0: -0.5 becomes 0, while 2 stays 2.
void SetTimeScale(float scale)
{
    C().timeScale = scale < 0 ? 0 : scale;
}
// Narrowed from the clock's double, so small steps get coarser as the value grows.
float time()
{
    return static_cast<float>(C().time);
}
float unscaledTime()
{
    return static_cast<float>(C().unscaledTime);
}
float realtimeSinceStartup()
{
    return static_cast<float>(C().realtimeSinceStartup);
}
float timeSinceLevelLoad()
{
    return static_cast<float>(C().timeSinceLevelLoad());
}
int64_t frameCount()
{
    return C().frameCount;
}
} // namespace Engine::Time
