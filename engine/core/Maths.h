#pragma once
// Maths types (glm) and the game-engine helpers on them. Angles are in degrees unless a name says
// otherwise. Axes: x right, y up, z forward; +90 degrees about +Y turns +Z into +X.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace Engine
{
using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

namespace Mathf
{
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float (a denormal), as game code expects of "epsilon".
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline const Vector3 Up{0.0f, 1.0f, 0.0f};
inline const Vector3 Forward{0.0f, 0.0f, 1.0f};
inline const Vector3 Right{1.0f, 0.0f, 0.0f};
inline const Quaternion Identity{1.0f, 0.0f, 0.0f, 0.0f};

// --- scalars ---
float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);
// t is clamped to 0..1.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Lerp along the shorter way round the circle.
float LerpAngle(float a, float b, float t);
// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
// t wrapped into [0, length).
float Repeat(float t, float length);
// t bounced back and forth between 0 and length.
float PingPong(float t, float length);
// Equal within a relative tolerance of 1e-6 (or a few epsilons near zero).
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float f);
float SmoothStep(float from, float to, float t);

// Critically damped spring towards target over roughly smoothTime seconds, never overshooting.
// velocity is the caller's state between frames; deltaTime <= 0 leaves everything as it is.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime);

// --- vectors ---
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
// Turns current towards target by at most maxRadiansDelta and changes its length by at most
// maxMagnitudeDelta.
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta);
// Unsigned angle in degrees, 0..180; 0 when either vector is (nearly) zero.
float Angle(const Vector3& from, const Vector3& to);
// Angle in degrees, negative when the turn from -> to is clockwise seen from the tip of axis.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
Vector3 Project(const Vector3& vector, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
Vector3 ClampMagnitude(const Vector3& vector, float maxLength);
Vector2 ClampMagnitude(const Vector2& vector, float maxLength);
// Normalised copy; zero for a (nearly) zero vector.
Vector3 Normalized(const Vector3& vector);

// --- rotations ---
// Rotation by z about Z, then x about X, then y about Y (rotation = Ry * Rx * Rz).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// The angles Euler would take to build q, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// rotation * (0,0,1) = forward, with the rotated +Y as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
// The shortest rotation that turns from's direction into to's.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
// t clamped to 0..1, along the shorter arc.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Towards to by at most maxDegreesDelta; lands exactly on to when within reach.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
// Degrees between two orientations, 0..180.
float Angle(const Quaternion& a, const Quaternion& b);
} // namespace Mathf
} // namespace Engine
