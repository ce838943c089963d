#include "net/NetCodec.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Net;

namespace
{
std::vector<uint8_t> Encode(const std::function<void(NetWriter&)>& write)
{
    NetWriter w;
    write(w);
    return w.buffer();
}

enum class Mode : int32_t
{
    A = 0,
    B = 7,
};
} // namespace

TEST(NetWire, WireFormsAreExact)
{
    struct Case
    {
        const char* what;
        std::function<void(NetWriter&)> write;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"packed 0", [](NetWriter& w) { Write(w, 0); }, {0x00}},
        {"packed 127", [](NetWriter& w) { Write(w, 127); }, {0x7F}},
        {"packed 128", [](NetWriter& w) { Write(w, 128); }, {0x80, 0x01}},
        {"packed -1 as two's complement", [](NetWriter& w) { Write(w, -1); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"packed 9999", [](NetWriter& w) { Write(w, 9999); }, {0x8F, 0x4E}},
        {"float 1.0", [](NetWriter& w) { Write(w, 1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"bool true", [](NetWriter& w) { Write(w, true); }, {0x01}},
        {"enum as 4 bytes", [](NetWriter& w) { Write(w, Mode::B); }, {0x07, 0x00, 0x00, 0x00}},
        {"string", [](NetWriter& w) { Write(w, std::string("ab")); }, {0x02, 'a', 'b'}},
        {"vec3 as three floats",
         [](NetWriter& w) { Write(w, glm::vec3(0, 1, 0)); },
         {0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0}},
        {"int array",
         [](NetWriter& w) {
             Write(w, std::vector<int>{1, -1});
         },
         {0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.write), c.bytes) << c.what;
}

TEST(NetWire, ValuesRoundTrip)
{
    NetWriter w;
    Write(w, -123456);
    Write(w, 4000000000u);
    Write(w, -0.25f);
    Write(w, false);
    Write(w, Mode::B);
    Write(w, std::string("Vostrel"));
    Write(w, glm::vec3(1.5f, -2, 3));
    Write(w, glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
    Write(w, Color(0.1f, 0.2f, 0.3f, 1));
    Write(w, std::vector<Color>{Color(1, 0, 0, 1), Color(0, 1, 0, 1)});
    Write(w, uint64_t{0x1122334455667788ull});

    NetReader r(w.span());
    int i;
    unsigned u;
    float f;
    bool b;
    Mode m;
    std::string s;
    glm::vec3 v;
    glm::quat q;
    Color c;
    std::vector<Color> cs;
    uint64_t big;
    Read(r, i);
    Read(r, u);
    Read(r, f);
    Read(r, b);
    Read(r, m);
    Read(r, s);
    Read(r, v);
    Read(r, q);
    Read(r, c);
    Read(r, cs);
    Read(r, big);
    ASSERT_TRUE(r.finishedCleanly());
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(f, -0.25f);
    EXPECT_FALSE(b);
    EXPECT_EQ(m, Mode::B);
    EXPECT_EQ(s, "Vostrel");
    EXPECT_EQ(v, glm::vec3(1.5f, -2, 3));
    EXPECT_EQ(q, glm::quat(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(c, Color(0.1f, 0.2f, 0.3f, 1));
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(cs[1], Color(0, 1, 0, 1));
    EXPECT_EQ(big, 0x1122334455667788ull);
}

TEST(NetWire, MalformedInputFailsWithoutReadingPastTheEnd)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<void(NetReader&)> read;
    };
    const std::vector<Case> cases = {
        {"empty packed int", {}, [](NetReader& r) { r.ReadPackedUInt32(); }},
        {"unterminated packed int", {0x80, 0x80}, [](NetReader& r) { r.ReadPackedUInt32(); }},
        {"packed int over 32 bits",
         {0xFF, 0xFF, 0xFF, 0xFF, 0x1F},
         [](NetReader& r) { r.ReadPackedUInt32(); }},
        {"six-byte packed int",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
         [](NetReader& r) { r.ReadPackedUInt32(); }},
        {"short float", {0x00, 0x00, 0x80}, [](NetReader& r) { r.ReadFloat(); }},
        {"bool that is not 0 or 1", {0x02}, [](NetReader& r) { r.ReadBool(); }},
        {"string longer than the data", {0x05, 'a', 'b'}, [](NetReader& r) { r.ReadString(); }},
        {"string over the cap", {0x80, 0x80, 0x04}, [](NetReader& r) { r.ReadString(); }},
        {"array count over the data",
         {0x10, 0x01},
         [](NetReader& r)
         {
             std::vector<int> v;
             Read(r, v);
         }},
        {"array count over the cap",
         {0xFF, 0xFF, 0x03},
         [](NetReader& r)
         {
             std::vector<bool> v;
             Read(r, v);
         }},
        {"short16 out of range",
         {0xFF, 0xFF, 0x03},
         [](NetReader& r)
         {
             int16_t v;
             Read(r, v);
         }},
        {"block longer than the data", {0x01}, [](NetReader& r) { r.ReadBlock(4).ReadByte(); }},
    };
    for (const Case& c : cases)
    {
        NetReader r(c.bytes);
        c.read(r);
        EXPECT_TRUE(r.failed()) << c.what;
        EXPECT_LE(r.position(), c.bytes.size()) << c.what;
        // Once failed, later reads stay failed and harmless.
        EXPECT_EQ(r.ReadPackedUInt32(), 0u) << c.what;
        EXPECT_EQ(r.ReadString(), "") << c.what;
    }
}
