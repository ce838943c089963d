#pragma once
// A curve of keyframes evaluated by cubic Hermite interpolation, flat outside its keys.
#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace Engine
{
struct Keyframe
{
    float time = 0.0f;
    float value = 0.0f;
    // Slopes (value per unit of time) arriving at and leaving the key; an infinite slope holds the
    // previous key's value until the next key (a step).
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve
{
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time. Keys at a time already taken are dropped.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both ends, S-shaped between.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    // 0 for an empty curve; the first or last value outside the keys' range.
    float Evaluate(float time) const;

    // Returns the new key's index, or -1 when a key already sits at that time.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);

    const std::vector<Keyframe>& keys() const { return m_Keys; }
    size_t length() const { return m_Keys.size(); }

    bool operator==(const AnimationCurve&) const = default;

    // Reads {"keys": [[time, value, inTangent, outTangent], ...]}; names file in any ContentError.
    static AnimationCurve FromJson(const nlohmann::ordered_json& json, std::string_view file);

private:
    std::vector<Keyframe> m_Keys;
};

// Infinite tangents are written as the strings "Infinity" / "-Infinity".
void to_json(nlohmann::ordered_json& json, const AnimationCurve& curve);
// Throws ContentError on field "keys" (with no file name; FromJson adds one).
void from_json(const nlohmann::ordered_json& json, AnimationCurve& curve);
} // namespace Engine
