#pragma once
// The compact wire form of a synchronised pose, one bit stream: five flag bits, positions
// inside the bounds in 14 bits an axis (raw floats outside them), rotations their smallest
// three components in 9 bits each, velocities 7 bits an axis (none for an object at rest).
// 10 bytes a pose at rest inside the bounds, 12 moving.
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
    // Set where the pose's entry in a pose message carries fields after it (PoseStream).
    bool followedByFields = false;
};

namespace PoseCodec
{
// Each position axis within this many metres of the origin travels quantised (an arena is
// well inside; whatever strays beyond goes as raw floats).
inline constexpr float POSITION_BOUND = 64.0f;
// Largest error of a quantised position axis: half a step of 1/128 m (whole steps are exact).
inline constexpr float POSITION_PRECISION = 1.0f / 256;
// Largest angle between a rotation and its decoded form.
inline constexpr float ROTATION_PRECISION_DEGREES = 0.5f;
// Velocities are clamped to this many metres a second on each axis.
inline constexpr float VELOCITY_BOUND = 32.0f;
// A velocity axis travels in steps of this many metres a second; inside the bound it is off
// by at most half a step, which over the one send interval a follower extrapolates is
// millimetres.
inline constexpr float VELOCITY_STEP = 0.5f;
inline constexpr float VELOCITY_PRECISION = VELOCITY_STEP / 2;
// The most bytes one pose takes.
inline constexpr size_t MAX_BYTES = 19;

void Write(NetWriter& w, const NetPose& pose);
// False (and the reader failed) on a malformed pose; a decoded rotation is normalised.
bool Read(NetReader& r, NetPose& pose);
} // namespace PoseCodec
} // namespace Engine::Net
