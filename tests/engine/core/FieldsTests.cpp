/*
 * Exercises the reflection layer that turns structs into JSON and back. Each sample struct lists
 * its members in a static Reflect function, and WriteFields and ReadFields use that list. A
 * FieldContext carries the source name that ends up in error messages. The tests cover output
 * order, exact float storage and the path named when a value is refused.
 */
#include "core/Fields.h"
#include "core/Random.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Engine;

namespace
{
struct Inner
{
    int m_A = 1;
    static void Reflect(Fields<Inner>& f) { f.Field("m_A", &Inner::m_A); }
};
struct Base
{
    std::string m_Name = "base";
    static void Reflect(Fields<Base>& f) { f.Field("m_Name", &Base::m_Name); }
};
struct Record : Base
{
    float m_Speed = 0.6f;
    uint8_t m_Small = 0;
    std::vector<Inner> m_Items;
    // The chain order is the JSON order, so the inherited fields must be registered first to be
    // written first.
    static void Reflect(Fields<Record>& f)
    {
        f.Base<Base>()
            .Field("m_Speed", &Record::m_Speed)
            .Field("m_Small", &Record::m_Small)
            .Field("m_Items", &Record::m_Items);
    }
};
} // namespace

TEST(Fields, WritesInDeclarationOrderBaseFirstWithShortestFloats)
{
    Record r;
    // One default element makes the output show a nested object inside an array.
    r.m_Items.resize(1);
    FieldContext ctx("test");
    // The float nearest 0.6 would print as 0.6000000238418579 if widened to double; the shortest
    // text that reads back the same is expected.
    EXPECT_EQ(WriteFields(r, ctx).dump(),
              R"({"m_Name":"base","m_Speed":0.6,"m_Small":0,"m_Items":[{"m_A":1}]})");
}

TEST(Fields, FloatsRoundTripExactly)
{
    RandomGenerator g(99);
    FieldContext ctx("test");
    for (int i = 0; i < 2000; ++i)
    {
        // Multiplying by a second random factor spreads the magnitudes, so small values are tried
        // too. The fixed seed repeats the same 2000 values.
        float v = g.Range(-1e6f, 1e6f) * g.Value();
        float back = 0;
        FieldTraits<float>::Read(Json::parse(FieldTraits<float>::Write(v, ctx).dump()), back, ctx);
        // Comparing bytes is stricter than ==, which treats 0 and -0 as equal.
        EXPECT_EQ(std::memcmp(&v, &back, sizeof v), 0) << v;
    }
}

TEST(Fields, ErrorsNameTheFieldPath)
{
    struct Case
    {
        const char* json;
        const char* fragment;
    } cases[] = {
        {R"({"m_Small": 300})", "m_Small': value 300 is out of range"},
        {R"({"m_Small": -1})", "out of range"},
        {R"({"m_Items": [{"m_A": 1}, {"m_A": true}]})", "m_Items[1].m_A"},
        {R"({"m_Speed": "fast"})", "expected a number"},
        {R"({"m_Speed": 1e39})", "m_Speed': value 1e+39 is out of range"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases)
    {
        Record r;
        FieldContext ctx("record.json");
        try
        {
            ReadFields(r, Json::parse(c.json), ctx);
            ADD_FAILURE() << c.json;
        }
        catch (const ContentError& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("record.json"), std::string::npos) << e.what();
        }
    }
}
