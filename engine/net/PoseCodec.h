#pragma once
// The compact wire form of a synchronised pose. Positions inside the bounds take 17 bits
// an axis (raw floats outside them), rotations their smallest three components in 10 bits
// each, velocities 12 bits an axis (none for an object at rest). 12 to 16 bytes a pose.
#include "net/NetReader.h"
#include "net/NetWriter.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine::Net
{
struct NetPose
{
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};
};

namespace PoseCodec
{
// Each position axis within this many metres of the origin travels quantised.
inline constexpr float POSITION_BOUND = 512.0f;
// Largest error of a quantised position axis: half a step of 1/128 m (whole steps are exact).
inline constexpr float POSITION_PRECISION = 1.0f / 256;
// Largest angle between a rotation and its decoded form.
inline constexpr float ROTATION_PRECISION_DEGREES = 0.25f;
// Velocities are clamped to this many metres a second on each axis.
inline constexpr float VELOCITY_BOUND = 64.0f;
// Largest error of a velocity axis inside the bound: half a step of 1/32 m/s.
inline constexpr float VELOCITY_PRECISION = 1.0f / 64;
// The most bytes one pose takes.
inline constexpr size_t MAX_BYTES = 22;

void Write(NetWriter& w, const NetPose& pose);
// False (and the reader failed) on a malformed pose; a decoded rotation is normalised.
bool Read(NetReader& r, NetPose& pose);
} // namespace PoseCodec
} // namespace Engine::Net
