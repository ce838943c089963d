/*
 * Pins down the byte format of network values and poses, and how readers behave on bad bytes.
 * Values go through a NetWriter into a buffer and come back through a NetReader over the same
 * bytes. Exact-byte tests fix the format itself, round trips show that reader and writer agree,
 * and malformed inputs must leave the reader in a failed state. Poses are lossy, so their round
 * trips are judged against the precision constants of PoseCodec, with rotations compared by angle.
 * Reads must follow the order of the writes, as the bytes carry no type tags.
 */
#include "net/NetCodec.h"
#include "net/PoseCodec.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Net;

namespace
{
// Runs the callback on a fresh writer, so the returned bytes hold just what that callback wrote.
std::vector<uint8_t> Encode(const std::function<void(NetWriter&)>& write)
{
    NetWriter w;
    write(w);
    return w.buffer();
}

// The value 7 would fit in one packed byte, which lets the exact-form test tell the fixed
// four-byte enum form from the packed integer form.
enum class Mode : int32_t
{
    A = 0,
    B = 7,
};
} // namespace

// A change made to both writer and reader would still pass the round-trip test; comparing literal
// bytes is what catches it.
TEST(NetWire, WireFormsAreExact)
{
    struct Case
    {
        const char* what;
        std::function<void(NetWriter&)> write;
        std::vector<uint8_t> bytes;
    };
    // Packed integers carry seven bits per byte, lowest group first, with the high bit set while
    // more bytes follow. 9999 is 78 * 128 + 15, giving 0x8F (15 plus the high bit) and 0x4E (78).
    // For -1 all 32 bits are set, so four full groups are followed by 0x0F with the last four
    // bits. Strings start with a packed length.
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
             // The count comes first as a packed integer, then the elements in their own packed
             // form, so 1 takes one byte and -1 takes five.
             Write(w, std::vector<int>{1, -1});
         },
         {0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.write), c.bytes) << c.what;
}

// Puts many types into one buffer, so a read that takes too many or too few bytes also upsets the
// values after it.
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
    // An ASSERT, because the locals above start uninitialised: a failed read ends the test here,
    // before the comparisons use them.
    ASSERT_TRUE(r.finishedCleanly());
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 4000000000u);
    // Exact equality is right for floats here, since they travel as their raw four bytes without
    // rounding.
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

// Covers input that ends early, values too large for their type, and counts or lengths that the
// data cannot back. The error shows in the reader's failed state; no exception is expected.
TEST(NetWire, MalformedInputFailsWithoutReadingPastTheEnd)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<void(NetReader&)> read;
    };
    // A fifth packed byte may add only four bits, as 4 * 7 + 4 = 32, so 0x1F there is one bit too
    // many. The string length 0x80 0x80 0x04 is 4 * 16384 = 65536. In the block case the failure
    // must show on the outer reader, though the byte is read from the block it returned.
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
             // The count says 16 elements while a single byte remains.
             std::vector<int> v;
             Read(r, v);
         }},
        {"array count over the cap",
         {0xFF, 0xFF, 0x03},
         [](NetReader& r)
         {
             // 0xFF 0xFF 0x03 unpacks to 127 + 127 * 128 + 3 * 16384 = 65535 elements.
             std::vector<bool> v;
             Read(r, v);
         }},
        {"short16 out of range",
         {0xFF, 0xFF, 0x03},
         [](NetReader& r)
         {
             // The same bytes as a number: 65535 is above the int16_t maximum of 32767 and must be
             // refused, not wrapped to -1.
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
        // A failing read may stop anywhere up to the end of the data, but the position must never
        // pass it.
        EXPECT_LE(r.position(), c.bytes.size()) << c.what;
        // Once failed, later reads stay failed and harmless.
        EXPECT_EQ(r.ReadPackedUInt32(), 0u) << c.what;
        EXPECT_EQ(r.ReadString(), "") << c.what;
    }
}

namespace
{
// Angle of the turn between two rotations. The absolute value of the dot product makes q and -q
// equal, as they describe the same rotation. The dot is the cosine of half the angle, hence the
// doubling: for a quarter turn against identity it is 0.7071, acos gives 45 degrees and the result
// is 90. The min keeps rounding above 1 from turning acos into NaN.
float AngleDegrees(const glm::quat& a, const glm::quat& b)
{
    float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

// Writes and reads one pose, checking that the read succeeds and uses up the buffer. A failure is
// recorded without stopping the caller, which then compares whatever the pose holds. The encoded
// size is stored only when a pointer is given.
NetPose RoundTrip(const NetPose& pose, size_t* bytes = nullptr)
{
    NetWriter w;
    PoseCodec::Write(w, pose);
    if (bytes)
        *bytes = w.size();
    NetReader r(w.span());
    NetPose out;
    EXPECT_TRUE(PoseCodec::Read(r, out));
    EXPECT_TRUE(r.finishedCleanly());
    return out;
}
} // namespace

TEST(PoseWire, QuantisedPosesRoundTripWithinTheStatedPrecision)
{
    const float B = PoseCodec::POSITION_BOUND;
    // The glm constructor takes w first, so this is the identity rotation.
    const glm::quat none(1, 0, 0, 0);
    struct Case
    {
        const char* what;
        NetPose pose;
        float positionError; // largest per-axis error allowed
    };
    // Normalises the axis, so the table and the sweep can pass axes of any non-zero length.
    auto axis = [](float degrees, glm::vec3 a)
    { return glm::angleAxis(glm::radians(degrees), glm::normalize(a)); };
    // A position error of 0 demands an exact result. The rotation cases aim at the choice of the
    // dropped component, the largest one, which the reader rebuilds from unit length. At 180
    // degrees w is 0 and the axis component dominates. At 90 degrees about y, w and y are both
    // 0.7071; at 89.9 w is larger and at 90.1 y is, so the cases cover both sides of the switch.
    const std::vector<Case> cases = {
        {"origin", {{0, 0, 0}, none, {0, 0, 0}}, 0},
        {"whole steps are exact", {{4, 0, -2.5f}, none, {0, 0, 0}}, 0},
        {"arbitrary values", {{123.456f, 0.001f, -77.777f}, none, {0, 0, 0}}, PoseCodec::POSITION_PRECISION},
        {"lower bound", {{-B, -B, -B}, none, {0, 0, 0}}, 0},
        {"just inside the upper bound", {{B - 0.004f, 0, 0}, none, {0, 0, 0}}, PoseCodec::POSITION_PRECISION},
        {"outside the bounds: exact floats", {{600.123f, -1e4f, 3}, none, {0, 0, 0}}, 0},
        {"at the upper bound: exact floats", {{B, 0, 0}, none, {0, 0, 0}}, 0},
        {"identity with w negative", {{0, 0, 0}, glm::quat(-1, 0, 0, 0), {0, 0, 0}}, 0},
        {"half turn about x (x dominates)", {{0, 0, 0}, axis(180, {1, 0, 0}), {0, 0, 0}}, 0},
        {"half turn about y", {{0, 0, 0}, axis(180, {0, 1, 0}), {0, 0, 0}}, 0},
        {"half turn about z", {{0, 0, 0}, axis(180, {0, 0, 1}), {0, 0, 0}}, 0},
        {"quarter turn: two equal largest", {{0, 0, 0}, axis(90, {0, 1, 0}), {0, 0, 0}}, 0},
        {"just either side of the tie", {{0, 0, 0}, axis(89.9f, {0, 1, 0}), {0, 0, 0}}, 0},
        {"", {{0, 0, 0}, axis(90.1f, {0, 1, 0}), {0, 0, 0}}, 0},
        {"all four equal", {{0, 0, 0}, glm::quat(0.5f, 0.5f, -0.5f, 0.5f), {0, 0, 0}}, 0},
        {"tiny turn", {{0, 0, 0}, axis(0.05f, {1, 1, 0}), {0, 0, 0}}, 0},
        {"oblique", {{0, 0, 0}, axis(137, {0.3f, -0.8f, 0.5f}), {0, 0, 0}}, 0},
    };
    for (const Case& c : cases)
    {
        NetPose out = RoundTrip(c.pose);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(out.position[i] - c.pose.position[i]), c.positionError)
                << c.what << " axis " << i;
        EXPECT_LE(AngleDegrees(out.rotation, c.pose.rotation), PoseCodec::ROTATION_PRECISION_DEGREES)
            << c.what;
        EXPECT_NEAR(glm::length(glm::vec4(out.rotation.x, out.rotation.y, out.rotation.z, out.rotation.w)),
                    1.0f, 1e-5f)
            << c.what;
        EXPECT_EQ(out.velocity, glm::vec3(0.0f)) << c.what << ": at rest stays exactly at rest";
    }

    // A sweep of rotations about many axes, through the regions where the dropped component changes.
    float worst = 0;
    // The angle runs from 0.5 to 359.5 degrees and repeats after 360 rounds, while the axis keeps
    // changing with i, so a repeated angle meets a different axis. Only the worst error is kept
    // and checked once.
    for (int i = 0; i < 2000; ++i)
    {
        glm::vec3 a(std::sin(i * 0.37f), std::cos(i * 0.91f), std::sin(i * 1.73f + 0.5f));
        glm::quat q = axis(static_cast<float>(i % 360) + 0.5f, a);
        worst = std::max(worst, AngleDegrees(RoundTrip({{0, 0, 0}, q, {0, 0, 0}}).rotation, q));
    }
    EXPECT_LE(worst, PoseCodec::ROTATION_PRECISION_DEGREES);

    struct Velocity
    {
        glm::vec3 sent;
        glm::vec3 expected;
        float error;
    };
    const float V = PoseCodec::VELOCITY_BOUND;
    // The lower bound -V is hit exactly, and the highest step tested is V - VELOCITY_STEP. A speed
    // clamped at the top may therefore come back one step short of V, which is why the last row
    // allows a whole step.
    const std::vector<Velocity> velocities = {
        {{12.34f, -0.01f, 5.5f}, {12.34f, -0.01f, 5.5f}, PoseCodec::VELOCITY_PRECISION},
        {{3, 0, -1.5f}, {3, 0, -1.5f}, 0},
        {{-V, V - PoseCodec::VELOCITY_STEP, 0}, {-V, V - PoseCodec::VELOCITY_STEP, 0}, 0}, // the last steps
        {{-V + 0.1f, V - 0.3f, 0.06f}, {-V + 0.1f, V - 0.3f, 0.06f}, PoseCodec::VELOCITY_PRECISION},
        {{100, -100, 0}, {V, -V, 0}, PoseCodec::VELOCITY_STEP}, // clamped to the bound
    };
    for (const Velocity& v : velocities)
    {
        glm::vec3 out = RoundTrip({{1, 2, 3}, none, v.sent}).velocity;
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(out[i] - v.expected[i]), v.error) << v.sent.x << " axis " << i;
    }

    // Sizes follow from the bit widths. At rest: 5 flag bits + 3 * 14 + 3 * 9 = 74 bits, rounded
    // up to 10 bytes. Moving adds 3 * 7 = 21 bits, making 95, or 12 bytes. A pose at rest leaves
    // the velocity out altogether.
    size_t still = 0, moving = 0;
    RoundTrip({{10, 0, 10}, axis(30, {0, 1, 0}), {0, 0, 0}}, &still);
    RoundTrip({{10, 0, 10}, axis(30, {0, 1, 0}), {1, 0, 2}}, &moving);
    EXPECT_EQ(still, 10u);
    EXPECT_EQ(moving, 12u);
}

// Guards the bit layout itself: a new field order or width used by both Write and Read would pass
// the round trips and fail here.
TEST(PoseWire, APosesWireFormIsExact)
{
    // Five flag bits (velocity, w dropped), then 14-bit positions, 9-bit rotation and 7-bit
    // velocity steps, low bits first; the fuzz corpus's "transform" seed carries these bytes.
    NetWriter w;
    PoseCodec::Write(w, NetPose{{1, 2, 3}, glm::quat(1, 0, 0, 0), {1, 0, 0}});
    EXPECT_EQ(w.buffer(),
              (std::vector<uint8_t>{0x0e, 0x10, 0x04, 0x08, 0x01, 0x43, 0x80, 0x00, 0x01, 0x0a, 0x81, 0x40}));
    // An entry's fields flag is the fifth bit.
    NetWriter followed;
    PoseCodec::Write(followed, NetPose{{1, 2, 3}, glm::quat(1, 0, 0, 0), {1, 0, 0}, true});
    // Only 0x10, the fifth bit, is added to the 0x0e of the same pose without the flag.
    EXPECT_EQ(followed.buffer()[0], 0x1e);
    NetReader r(followed.span());
    NetPose back;
    // The buffer ends with the pose and the read still succeeds: Read reports the flag and leaves
    // the fields that should follow to its caller.
    ASSERT_TRUE(PoseCodec::Read(r, back));
    EXPECT_TRUE(back.followedByFields);
}

TEST(PoseWire, MalformedPosesAreRefused)
{
    NetWriter good;
    PoseCodec::Write(good, NetPose{{1, 2, 3}, glm::quat(1, 0, 0, 0), {1, 1, 1}});
    // The full pose needs 95 bits; eleven bytes hold 88, so the data runs out inside the velocity.
    std::vector<uint8_t> truncated(good.buffer().begin(), good.buffer().end() - 1);
    NetWriter outside;
    // An x of 600 lies outside the quantised range, so the three positions go as raw 32-bit
    // floats: 5 + 96 + 27 + 21 = 149 bits.
    PoseCodec::Write(outside, NetPose{{600, 2, 3}, glm::quat(1, 0, 0, 0), {1, 0, 0}});
    std::vector<uint8_t> dirtyPadding = outside.buffer();
    dirtyPadding.back() |= 0x80; // 19 bytes carry 149 bits: the top bits are padding
    NetWriter nan;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // The writer lets the value through, so it is the reader that has to refuse it.
    PoseCodec::Write(nan, NetPose{{notANumber, notANumber, 0}, glm::quat(1, 0, 0, 0), {0, 0, 0}});
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"one byte", {0x00}},
        {"truncated", truncated},
        {"padding bits set", dirtyPadding},
        {"raw position that is not a number", nan.buffer()},
    };
    for (const auto& [what, bytes] : cases)
    {
        NetReader r(bytes);
        NetPose pose;
        // A recognisable value set beforehand, so the last check can tell an untouched pose from
        // one partly overwritten by a failed read.
        pose.position = {7, 7, 7};
        EXPECT_FALSE(PoseCodec::Read(r, pose)) << what;
        EXPECT_TRUE(r.failed()) << what;
        EXPECT_EQ(pose.position, glm::vec3(7, 7, 7)) << what << ": nothing is stored";
    }
}
