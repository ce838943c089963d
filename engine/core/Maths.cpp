/*
 * Computes scalar, vector and rotation steps for motion that advances frame by frame. Angle
 * versions find the shorter way round with DeltaAngle, itself built on Repeat, and then reuse the
 * linear arithmetic. Functions that need a direction test for near-zero lengths before dividing
 * and fall back to a zero vector, the identity or a plain linear move. The velocity reference of
 * the SmoothDamp functions is the only state carried from one call to the next.
 */
#include "core/Maths.h"

#include <algorithm>
#include <cmath>

namespace Engine::Mathf
{
float Clamp(float value, float min, float max)
{
    return value < min ? min : (value > max ? max : value);
}

int Clamp(int value, int min, int max)
{
    return value < min ? min : (value > max ? max : value);
}

float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Also works with a above b: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. The equality
// test avoids dividing by zero.
float InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// Floor rounds towards minus infinity, so negative input wraps upwards: -30 with length 360 gives
// -30 + 360 = 330. The clamp absorbs rounding at either end.
float Repeat(float t, float length)
{
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a sawtooth of twice the length around its middle: t = 7 with length 5 stays 7 within 10,
// then gives 5 - |7 - 5| = 3.
float PingPong(float t, float length)
{
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// From 350 to 10, Repeat(-340) gives 20; from 10 to 350 it gives 340, which becomes -20.
float DeltaAngle(float current, float target)
{
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t)
{
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// A negative maxDelta never meets the arrival test and moves away from target.
float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

// Steps towards current + delta rather than target, so the short way is taken: 350 towards 10 by
// 15 gives 365. Only the early return yields target as given.
float MoveTowardsAngle(float current, float target, float maxDelta)
{
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta)
        return target;
    return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b)
{
    // The Epsilon term lets 0 equal 0, as the comparison is strict and the relative tolerance is
    // then zero.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Sign(float f)
{
    return f >= 0.0f ? 1.0f : -1.0f;
}

float SmoothStep(float from, float to, float t)
{
    // The cubic 3t² - 2t³ is flat at both ends; t = 0.25 becomes 0.15625.
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

namespace
{
// Exponential decay of the critically damped spring, as a cheap polynomial.
float SpringDecay(float omega, float deltaTime)
{
    // Approximates exp(-x): at x = 1 it gives 1 / 2.715, about 0.368.
    const float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
} // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime)
{
    // Written as a negation so that a NaN deltaTime also returns here.
    if (!(deltaTime > 0.0f))
        return current;
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = SpringDecay(omega, deltaTime);

    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the working target closer. With maxSpeed 10 and smoothTime 0.5,
    // going from 0 to 20 clamps change to -5 and aims at 5. The real target is kept for the
    // arrival test.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // Uses the incoming velocity, so it must be computed before velocity is overwritten.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Landing past the target counts as arriving.
    if ((originalTarget - current > 0.0f) == (output > originalTarget))
    {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime)
{
    if (!(deltaTime > 0.0f))
        return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = SpringDecay(omega, deltaTime);

    const Vector3 originalTarget = targetIn;
    Vector3 change = current - targetIn;
    const float maxChange = maxSpeed * smoothTime;
    const float lengthSquared = glm::dot(change, change);
    // Scales the whole vector rather than each component, so limiting the speed keeps the
    // direction.
    if (lengthSquared > maxChange * maxChange)
        change = change / std::sqrt(lengthSquared) * maxChange;
    const Vector3 target = current - change;

    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;

    // A positive dot product means output lies beyond the target as seen from current. Clearing
    // velocity stops the next frame from carrying on past it.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f)
    {
        output = originalTarget;
        velocity = Vector3(0.0f);
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime)
{
    // Re-expresses target as the nearest equivalent angle to current, so the result may leave
    // 0..360.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed,
                      deltaTime);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * Clamp01(t);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    const Vector3 toTarget = target - current;
    const float distanceSquared = glm::dot(toTarget, toTarget);
    // Zero distance must return first, as the step below divides by it. The sign check is needed
    // because squaring would hide a negative step, which moves away from target.
    if (distanceSquared == 0.0f ||
        (maxDistanceDelta >= 0.0f && distanceSquared <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + toTarget / std::sqrt(distanceSquared) * maxDistanceDelta;
}

namespace
{
constexpr float kDirectionEpsilon = 1e-6f;

float ClampedMove(float from, float to, float maxDelta)
{
    const float delta = to - from;
    if (delta > 0.0f)
        return from + std::min(delta, maxDelta);
    return from - std::min(-delta, maxDelta);
}

// Any unit vector at right angles to n (n is unit length).
Vector3 Orthogonal(const Vector3& n)
{
    // The helper axis must not be nearly parallel to n, or the cross product vanishes. When |n.x|
    // is at least 0.9, |n.y| is at most about 0.44, so Y is a sound choice.
    const Vector3 other = std::fabs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    return glm::normalize(glm::cross(n, other));
}
} // namespace

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta)
{
    const float currentLength = glm::length(current);
    const float targetLength = glm::length(target);
    // Without a direction at one end there is no angle to turn through, so move in a straight
    // line.
    if (currentLength <= kDirectionEpsilon || targetLength <= kDirectionEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);

    const Vector3 from = current / currentLength;
    const Vector3 to = target / targetLength;
    const float cosine = glm::dot(from, to);
    // Nearly parallel vectors have a cross product too small to give an axis.
    if (cosine > 1.0f - kDirectionEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);

    const float angle = std::acos(Clamp(cosine, -1.0f, 1.0f));
    // Opposite vectors have no unique turning plane either, so any perpendicular axis serves.
    const Vector3 axis =
        cosine < -1.0f + kDirectionEpsilon ? Orthogonal(from) : glm::normalize(glm::cross(from, to));
    const float turn = std::min(maxRadiansDelta, angle);
    const Vector3 direction = glm::angleAxis(turn, axis) * from;
    return direction * ClampedMove(currentLength, targetLength, maxMagnitudeDelta);
}

float Angle(const Vector3& from, const Vector3& to)
{
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f)
        return 0.0f;
    // Rounding can push the ratio just past 1, where acos would return NaN, hence the clamp.
    return std::acos(Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f)) * Rad2Deg;
}

// Forward to Right about Up gives +90. Parallel or opposite vectors have a zero cross product,
// which Sign counts as positive.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis)
{
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

// The normal must be unit length: (1, -1, 0) off (0, 1, 0) gives (1, 1, 0).
Vector3 Reflect(const Vector3& direction, const Vector3& normal)
{
    return direction - 2.0f * glm::dot(normal, direction) * normal;
}

// Dividing by the squared length allows a normal of any non-zero length: (3, 4, 0) onto (2, 0, 0)
// is 6 / 4 times the normal, or (3, 0, 0).
Vector3 Project(const Vector3& vector, const Vector3& onNormal)
{
    const float lengthSquared = glm::dot(onNormal, onNormal);
    if (lengthSquared < Epsilon)
        return Vector3(0.0f);
    return onNormal * (glm::dot(vector, onNormal) / lengthSquared);
}

Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal)
{
    const float lengthSquared = glm::dot(planeNormal, planeNormal);
    if (lengthSquared < Epsilon)
        return vector;
    return vector - planeNormal * (glm::dot(vector, planeNormal) / lengthSquared);
}

// Comparing squares avoids the root for vectors already short enough; (3, 4, 0) limited to 2
// becomes (1.2, 1.6, 0).
Vector3 ClampMagnitude(const Vector3& vector, float maxLength)
{
    const float lengthSquared = glm::dot(vector, vector);
    if (lengthSquared > maxLength * maxLength)
        return vector / std::sqrt(lengthSquared) * maxLength;
    return vector;
}

Vector2 ClampMagnitude(const Vector2& vector, float maxLength)
{
    const float lengthSquared = glm::dot(vector, vector);
    if (lengthSquared > maxLength * maxLength)
        return vector / std::sqrt(lengthSquared) * maxLength;
    return vector;
}

Vector3 Normalized(const Vector3& vector)
{
    const float length = glm::length(vector);
    if (length <= 1e-5f)
        return Vector3(0.0f);
    return vector / length;
}

// The axis may have any length; one too short to normalise gives no rotation.
Quaternion AngleAxis(float degrees, const Vector3& axis)
{
    const float length = glm::length(axis);
    if (length <= 1e-9f)
        return Identity;
    return glm::angleAxis(degrees * Deg2Rad, axis / length);
}

Quaternion Euler(float x, float y, float z)
{
    // Quaternion products apply the rightmost factor first, so reordering these changes the
    // result.
    return AngleAxis(y, Vector3(0, 1, 0)) * AngleAxis(x, Vector3(1, 0, 0)) * AngleAxis(z, Vector3(0, 0, 1));
}

Quaternion Euler(const Vector3& degrees)
{
    return Euler(degrees.x, degrees.y, degrees.z);
}

namespace
{
float WrapDegrees(float degrees)
{
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    float wrapped = Repeat(degrees, 360.0f);
    return wrapped >= 360.0f ? 0.0f : wrapped;
}
} // namespace

Vector3 EulerAngles(const Quaternion& q)
{
    // Read the angles back from M = Ry * Rx * Rz; glm matrices index [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This element is -sin x. The other elements used in the main branch share the factor cos x,
    // which cancels in atan2 but vanishes near 90 degrees. Since x is read as -90..90, different
    // angles may come back for the same rotation: (100, 0, 0) returns (80, 180, 180).
    const float m12 = m[2][1];
    float x, y, z;
    if (std::fabs(m12) < 0.999999f)
    {
        x = std::asin(Clamp(-m12, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    else
    {
        // Looking straight up or down: only y + z (or y - z) is known, so put it all in y.
        x = m12 < 0.0f ? PI * 0.5f : -PI * 0.5f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return Vector3(WrapDegrees(x * Rad2Deg), WrapDegrees(y * Rad2Deg), WrapDegrees(z * Rad2Deg));
}

Quaternion FromToRotation(const Vector3& fromIn, const Vector3& toIn)
{
    const Vector3 from = Normalized(fromIn);
    const Vector3 to = Normalized(toIn);
    if (from == Vector3(0.0f) || to == Vector3(0.0f))
        return Identity;
    const float cosine = glm::dot(from, to);
    if (cosine >= 1.0f - kDirectionEpsilon)
        return Identity;
    // At a half turn both 1 + cosine and the cross product vanish, so an axis has to be picked.
    if (cosine <= -1.0f + kDirectionEpsilon)
        return glm::angleAxis(PI, Orthogonal(from));
    const Vector3 axis = glm::cross(from, to);
    // Normalising (1 + cosine, cross) gives the half-angle quaternion without trigonometry: for 90
    // degrees, (1, axis) becomes (0.707, 0.707 axis).
    return glm::normalize(Quaternion(1.0f + cosine, axis.x, axis.y, axis.z));
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& up)
{
    const Vector3 forward = Normalized(forwardIn);
    if (forward == Vector3(0.0f))
        return Identity;
    const Vector3 side = glm::cross(up, forward);
    const float sideLength = glm::length(side);
    // With up parallel to forward, or zero, there is no sideways direction, so roll is left to the
    // shortest turn.
    if (sideLength <= 1e-6f)
        return FromToRotation(Forward, forward);
    const Vector3 right = side / sideLength;
    // Recomputed because the given up need not be perpendicular to forward, and quat_cast needs
    // orthonormal columns.
    const Vector3 newUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, newUp, forward)));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    return glm::normalize(glm::slerp(a, b, t));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Clamp01(t));
}

float Angle(const Quaternion& a, const Quaternion& b)
{
    // q and -q are the same orientation, so the sign is dropped. The dot product is the cosine of
    // half the angle, hence the doubling below.
    const float dot = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    if (dot > 1.0f - kDirectionEpsilon)
        return 0.0f;
    return std::acos(dot) * 2.0f * Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f || maxDegreesDelta >= angle)
        return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}
} // namespace Engine::Mathf
