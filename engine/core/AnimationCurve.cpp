/*
 * Stores a curve as keys sorted by time, no two at the same time, and evaluates it by cubic
 * Hermite interpolation between neighbours. Constructors, factories and the JSON reader all insert
 * through AddKey, which keeps that order, and Evaluate relies on it for its binary search. An
 * infinite tangent marks a stepped segment; JSON carries it as a string.
 */
#include "core/AnimationCurve.h"

#include "core/Errors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine
{
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys)
{
    // The index is ignored, so of several keys with the same time the first one stays.
    for (const Keyframe& key : keys)
        AddKey(key);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    // Equal times would divide by zero below, and AddKey would refuse the second key anyway.
    if (timeStart == timeEnd)
        return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, 0.0f}});
    // From (0, 0) to (2, 10) the slope is 5. With both inner tangents equal to it the cubic
    // becomes a straight line, giving 5 at time 1.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0.0f, slope}, Keyframe{timeEnd, valueEnd, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    if (timeStart == timeEnd)
        return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, 0.0f}});
    // Flat tangents ease both ends: from 0 to 1, a quarter of the way in gives 0.15625 instead of
    // 0.25.
    return AnimationCurve(
        {Keyframe{timeStart, valueStart, 0.0f, 0.0f}, Keyframe{timeEnd, valueEnd, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value)
{
    if (timeStart == timeEnd)
        return AnimationCurve({Keyframe{timeStart, value, 0.0f, 0.0f}});
    return AnimationCurve({Keyframe{timeStart, value, 0.0f, 0.0f}, Keyframe{timeEnd, value, 0.0f, 0.0f}});
}

int AnimationCurve::AddKey(float time, float value)
{
    return AddKey(Keyframe{time, value, 0.0f, 0.0f});
}

int AnimationCurve::AddKey(const Keyframe& key)
{
    // Finds the first key not earlier than the new one, which is both the insertion point and the
    // only place a duplicate can be.
    auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    if (at != m_Keys.end() && at->time == key.time)
        return -1;
    at = m_Keys.insert(at, key);
    // The index holds only until another key is inserted before it.
    return static_cast<int>(at - m_Keys.begin());
}

float AnimationCurve::Evaluate(float time) const
{
    if (m_Keys.empty())
        return 0.0f;
    // Outside the keys the end values hold, without extrapolation. These two returns also leave a
    // key on each side of the time for the search below.
    if (time <= m_Keys.front().time)
        return m_Keys.front().value;
    if (time >= m_Keys.back().time)
        return m_Keys.back().value;

    auto next = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    // Either tangent being infinite holds the left value until the next key's time, where that
    // key's own value takes over. It also keeps infinity out of the sum below, where a zero weight
    // would make it NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent))
        return k0.value;

    const float span = k1.time - k0.time;
    const float t = (time - k0.time) / span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    // Tangents are slopes per unit of time while t runs from 0 to 1, so they are scaled by the
    // span. At t = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

namespace
{
nlohmann::ordered_json TangentToJson(float tangent)
{
    // JSON numbers can't express infinity, so it is written as the strings ReadNumber accepts.
    if (std::isinf(tangent))
        return tangent > 0 ? "Infinity" : "-Infinity";
    return tangent;
}

[[noreturn]] void Malformed(std::string_view file, const std::string& message)
{
    throw ContentError(std::string(file), "keys", message);
}

float ReadNumber(const nlohmann::ordered_json& value, size_t keyIndex, const char* part,
                 std::string_view file, bool allowInfinity)
{
    if (value.is_number())
        return value.get<float>();
    // Only tangents may be infinite; times and values must be plain numbers.
    if (allowInfinity && value.is_string())
    {
        const std::string& text = value.get_ref<const std::string&>();
        if (text == "Infinity")
            return std::numeric_limits<float>::infinity();
        if (text == "-Infinity")
            return -std::numeric_limits<float>::infinity();
    }
    Malformed(file, "key " + std::to_string(keyIndex) + ": " + part + " is " + value.dump() +
                        (allowInfinity ? ", expected a number, \"Infinity\" or \"-Infinity\""
                                       : ", expected a number"));
}
} // namespace

AnimationCurve AnimationCurve::FromJson(const nlohmann::ordered_json& json, std::string_view file)
{
    // The lookup below needs this check, as reading a missing key from a const JSON object is
    // undefined.
    if (!json.is_object() || !json.contains("keys"))
        Malformed(file, "missing; a curve is {\"keys\": [[time, value, inTangent, outTangent], ...]}");
    const nlohmann::ordered_json& keys = json["keys"];
    if (!keys.is_array())
        Malformed(file, "is " + keys.dump() + ", expected an array of [time, value, inTangent, outTangent]");

    AnimationCurve curve;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const nlohmann::ordered_json& entry = keys[i];
        if (!entry.is_array() || entry.size() != 4)
            Malformed(file, "key " + std::to_string(i) + " is " + entry.dump() +
                                ", expected [time, value, inTangent, outTangent]");
        Keyframe key;
        key.time = ReadNumber(entry[0], i, "time", file, false);
        key.value = ReadNumber(entry[1], i, "value", file, false);
        key.inTangent = ReadNumber(entry[2], i, "inTangent", file, true);
        key.outTangent = ReadNumber(entry[3], i, "outTangent", file, true);
        // Keys may be listed in any order, but a repeated time is an error here, unlike in the
        // constructor, which skips it.
        if (curve.AddKey(key) < 0)
            Malformed(file, "key " + std::to_string(i) + " repeats time " + entry[0].dump() +
                                "; each key needs its own time");
    }
    return curve;
}

void to_json(nlohmann::ordered_json& json, const AnimationCurve& curve)
{
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    // Writes the four entries in the order FromJson reads them.
    for (const Keyframe& key : curve.keys())
        keys.push_back({key.time, key.value, TangentToJson(key.inTangent), TangentToJson(key.outTangent)});
    json = nlohmann::ordered_json::object();
    json["keys"] = std::move(keys);
}

void from_json(const nlohmann::ordered_json& json, AnimationCurve& curve)
{
    curve = AnimationCurve::FromJson(json, "");
}
} // namespace Engine
