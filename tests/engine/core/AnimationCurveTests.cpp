/*
 * Checks keyframe curves from building to storage: sampling at and around the keys, inserting
 * keys, and converting to and from JSON. Expected samples are worked out by hand from the Hermite
 * formula. A key is given as time, value, arriving slope and leaving slope, and the JSON arrays
 * use the same order. The JSON tests go through both the nlohmann conversion and FromJson, which
 * also takes the file name to report in errors.
 */
#include "core/AnimationCurve.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Engine::AnimationCurve;
using Engine::Keyframe;
using Json = nlohmann::ordered_json;

TEST(AnimationCurve, LinearCurveAtKeysBetweenAndOutside)
{
    const AnimationCurve curve = AnimationCurve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    // Inside the keys, t = 1.5 is a quarter of the way, so 10 + 0.25 * 10 = 12.5. Outside them the
    // nearest end value holds: -5 gives 10 and 99 gives 20.
    const std::vector<std::pair<float, float>> samples = {{1.0f, 10.0f}, {3.0f, 20.0f}, {2.0f, 15.0f},
                                                          {1.5f, 12.5f}, {2.9f, 19.5f}, {-5.0f, 10.0f},
                                                          {99.0f, 20.0f}};
    for (const auto& [t, expected] : samples)
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-5f) << "t = " << t;
}

TEST(AnimationCurve, HermiteUsesTangents)
{
    // Flat tangents: smoothstep between the keys.
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(1.0f), 0.5f, 1e-6f);
    // The keys are 2 apart, so t = 0.5 is u = 0.25, and 3u² - 2u³ = 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.15625f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(1.5f), 0.84375f, 1e-6f);

    // A steep leaving slope makes the curve rise above the straight line early on.
    AnimationCurve steep({Keyframe{0.0f, 0.0f, 0.0f, 4.0f}, Keyframe{1.0f, 1.0f, 0.0f, 0.0f}});
    // h10 * slope + h01 at t = 0.25: 0.140625 * 4 + 0.15625.
    EXPECT_NEAR(steep.Evaluate(0.25f), 0.71875f, 1e-6f);

    // An infinite tangent holds the earlier key's value until the next key.
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve stepped({Keyframe{0.0f, 1.0f, 0.0f, inf}, Keyframe{1.0f, 5.0f, inf, 0.0f}});
    // The step happens exactly at the later key: just before it the value is still 1, with no
    // blending.
    EXPECT_EQ(stepped.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(stepped.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, KeysStaySortedAndTimesUnique)
{
    AnimationCurve curve;
    // A curve without keys evaluates to 0, and one with a single key gives that key's value at
    // times before it as well.
    EXPECT_EQ(curve.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(curve.AddKey(2.0f, 4.0f), 0);
    EXPECT_EQ(curve.Evaluate(-1.0f), 4.0f);
    // AddKey returns the index where the key landed after sorting. Time 0 goes in front of time 2,
    // so the index is 0 again.
    EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
    EXPECT_EQ(curve.AddKey(1.0f, 1.0f), 1);
    // A time that is already taken returns -1 and leaves the existing key as it was, which the
    // value 1 below confirms.
    EXPECT_EQ(curve.AddKey(1.0f, 9.0f), -1);
    ASSERT_EQ(curve.length(), 3u);
    EXPECT_EQ(curve.keys()[1].value, 1.0f);
    EXPECT_EQ(curve.keys()[2].time, 2.0f);
    EXPECT_EQ(AnimationCurve::Constant(0.0f, 5.0f, 7.0f).Evaluate(2.2f), 7.0f);
    // Both ends share time 1, and since times are unique only one key remains.
    EXPECT_EQ(AnimationCurve::Linear(1.0f, 3.0f, 1.0f, 8.0f).length(), 1u);
}

TEST(AnimationCurve, JsonRoundTripKeepsKeys)
{
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve curve({Keyframe{0.0f, 1.0f, 0.0f, 0.5f}, Keyframe{2.0f, -1.0f, 0.25f, inf},
                                Keyframe{3.0f, 4.0f, -inf, 0.0f}});
    // JSON numbers cannot express infinity, so infinite tangents are written as the strings
    // "Infinity" and "-Infinity" and must read back as the same floats.
    const Json json = curve;
    EXPECT_EQ(json.dump(),
              R"({"keys":[[0.0,1.0,0.0,0.5],[2.0,-1.0,0.25,"Infinity"],[3.0,4.0,"-Infinity",0.0]]})");
    EXPECT_EQ(json.get<AnimationCurve>(), curve);

    // Hand-written content may use whole numbers and list keys out of order; loading sorts them.
    // Halfway between the flat keys 0 and 2 the value is 1.
    const AnimationCurve authored =
        Json::parse(R"({"keys": [[1, 2, 0, 0], [0, 0, 0, 0]]})").get<AnimationCurve>();
    EXPECT_EQ(authored.keys().front().time, 0.0f);
    EXPECT_NEAR(authored.Evaluate(0.5f), 1.0f, 1e-6f);
}

TEST(AnimationCurve, MalformedJsonNamesTheKeysField)
{
    // The infinity strings are allowed for tangents but not for a time. A repeated time is an
    // error here, while AddKey merely refuses it.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({})", "missing"},
        {R"([])", "missing"},
        {R"({"keys": 3})", "expected an array"},
        {R"({"keys": [[0, 1, 0]]})", "key 0"},
        {R"({"keys": [[0, 1, 0, 0], "x"]})", "key 1"},
        {R"({"keys": [[0, "one", 0, 0]]})", "value"},
        {R"({"keys": [[0, 1, "steep", 0]]})", "inTangent"},
        {R"({"keys": [["Infinity", 1, 0, 0]]})", "time"},
        {R"({"keys": [[1, 1, 0, 0], [1, 2, 0, 0]]})", "repeats time"},
    };
    for (const auto& [text, fragment] : cases)
    {
        try
        {
            AnimationCurve::FromJson(Json::parse(text), "content/curves/jump.json");
            ADD_FAILURE() << "accepted " << text;
        }
        catch (const Engine::ContentError& error)
        {
            EXPECT_EQ(error.Field(), "keys") << text;
            EXPECT_EQ(error.File(), "content/curves/jump.json");
            EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
        }
        // The nlohmann conversion has no file name to pass on, yet must fail with the same error
        // type.
        EXPECT_THROW(Json::parse(text).get<AnimationCurve>(), Engine::ContentError) << text;
    }
}
