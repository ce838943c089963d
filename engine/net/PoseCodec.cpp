/*
 * Packs a pose into one run of bits and rebuilds it. Write puts the flags first, because they tell
 * Read which widths follow: the position, three rotation components, then the velocity if there is
 * one. Both directions must use the same order, bounds and bit counts, so a change to one has to
 * be mirrored in the other. Read fills a local pose and hands it over only after the whole stream
 * has passed its checks, so a failure leaves the caller's pose as it was.
 */
#include "net/PoseCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Net::PoseCodec
{
namespace
{
// One position step is 64 / 2^13 = 1/128 m, the figure behind POSITION_PRECISION; changing a width
// here changes both the wire form and the constants in the header.
constexpr int POSITION_BITS = 14;
constexpr int ROTATION_BITS = 9;
constexpr int VELOCITY_BITS = 7;
constexpr int FLAG_BITS = 5;
// No component but the largest of a unit quaternion exceeds 1/sqrt(2); a little room keeps
// that value itself inside the steps.
constexpr float ROTATION_BOUND = 0.7072f;

enum Flags : uint8_t
{
    RawPosition = 1,  // outside the bounds: three floats
    HasVelocity = 2,  // absent: at rest
    // A shift count, not a mask, though it shares the value 2 with HasVelocity: dropping w (index
    // 3) sets 3 << 2 = 12.
    DroppedShift = 2, // bits 2-3: which component of the rotation was dropped
    FollowedByFields = 16,
};

// Bits, low first, into whole bytes.
class BitWriter
{
public:
    explicit BitWriter(NetWriter& w) : m_Out(w) {}
    // Flushes the last partial byte, its unused high bits zero: a pose at rest inside the bounds
    // is 5 + 42 + 27 = 74 bits, so its tenth byte carries two. The BitWriter must go out of scope
    // before anything else is written to the same NetWriter.
    ~BitWriter()
    {
        if (m_Count > 0)
            m_Out.WriteByte(static_cast<uint8_t>(m_Bits));
    }
    void Write(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i)
        {
            m_Bits |= ((value >> i) & 1u) << m_Count;
            if (++m_Count == 8)
            {
                m_Out.WriteByte(static_cast<uint8_t>(m_Bits));
                m_Bits = 0;
                m_Count = 0;
            }
        }
    }

private:
    NetWriter& m_Out;
    uint32_t m_Bits = 0;
    int m_Count = 0;
};

class BitReader
{
public:
    explicit BitReader(NetReader& r) : m_In(r) {}
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i)
        {
            // A byte is fetched only when a bit of it is needed, so the reader ends right after
            // the pose's last byte, where any fields begin.
            if (m_Count == 0)
            {
                m_Bits = m_In.ReadByte();
                m_Count = 8;
            }
            value |= (m_Bits & 1u) << i;
            m_Bits >>= 1;
            --m_Count;
        }
        return value;
    }
    // The padding of the last byte must be zero.
    bool PaddingClean() const { return m_Bits == 0; }

private:
    NetReader& m_In;
    uint32_t m_Bits = 0;
    int m_Count = 0;
};

// Steps of bound / 2^(bits-1) around a zero that is exact: [-bound, bound - step].
uint32_t Quantise(float value, float bound, int bits)
{
    float half = static_cast<float>(1u << (bits - 1));
    // With bound 64 and 14 bits, 1 m becomes 128 + 8192 = 8320, which Dequantise turns back into
    // exactly 1.
    long q = std::lround(value / bound * half) + static_cast<long>(half);
    // A velocity axis of 40 gives 80 + 64 = 144, is clamped to 127 and decodes as 31.5.
    return static_cast<uint32_t>(std::clamp(q, 0L, static_cast<long>((1u << bits) - 1)));
}

float Dequantise(uint32_t q, float bound, int bits)
{
    float half = static_cast<float>(1u << (bits - 1));
    return (static_cast<float>(q) - half) / half * bound;
}

bool InBounds(const glm::vec3& p)
{
    constexpr float top = POSITION_BOUND - POSITION_PRECISION; // the highest step is one below the bound
    // A NaN fails these comparisons, so it travels raw and is rejected by the finite check in
    // Read.
    return p.x >= -POSITION_BOUND && p.y >= -POSITION_BOUND && p.z >= -POSITION_BOUND && p.x <= top &&
           p.y <= top && p.z <= top;
}

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

void Write(NetWriter& w, const NetPose& pose)
{
    glm::quat q = glm::normalize(pose.rotation);
    float c[4] = {q.x, q.y, q.z, q.w};
    int dropped = 0;
    for (int i = 1; i < 4; ++i)
        if (std::abs(c[i]) > std::abs(c[dropped]))
            dropped = i;
    // q and -q are the same rotation: make the dropped component positive so it can be rebuilt.
    float sign = c[dropped] < 0 ? -1.0f : 1.0f;
    bool raw = !InBounds(pose.position);
    // An exact comparison: an axis at 0.2 still sets the flag and costs the 21 bits, though it
    // rounds to zero.
    bool moving = pose.velocity != glm::vec3(0.0f);
    uint8_t flags =
        static_cast<uint8_t>((raw ? RawPosition : 0) | (moving ? HasVelocity : 0) |
                             (dropped << DroppedShift) | (pose.followedByFields ? FollowedByFields : 0));
    BitWriter bits(w);
    bits.Write(flags, FLAG_BITS);
    for (int axis = 0; axis < 3; ++axis)
    {
        if (raw)
            bits.Write(FloatBits(pose.position[axis]), 32);
        else
            bits.Write(Quantise(pose.position[axis], POSITION_BOUND, POSITION_BITS), POSITION_BITS);
    }
    for (int i = 0; i < 4; ++i)
        if (i != dropped)
            bits.Write(Quantise(c[i] * sign, ROTATION_BOUND, ROTATION_BITS), ROTATION_BITS);
    if (moving)
        for (int axis = 0; axis < 3; ++axis)
            bits.Write(Quantise(pose.velocity[axis], VELOCITY_BOUND, VELOCITY_BITS), VELOCITY_BITS);
}

bool Read(NetReader& r, NetPose& pose)
{
    BitReader bits(r);
    const uint32_t flags = bits.Read(FLAG_BITS);
    if (r.failed())
        return false;
    NetPose out;
    out.followedByFields = (flags & FollowedByFields) != 0;
    for (int axis = 0; axis < 3; ++axis)
        out.position[axis] = (flags & RawPosition)
                                 ? BitsFloat(bits.Read(32))
                                 : Dequantise(bits.Read(POSITION_BITS), POSITION_BOUND, POSITION_BITS);
    int dropped = (flags >> DroppedShift) & 3;
    float c[4];
    float sum = 0;
    for (int i = 0; i < 4; ++i)
        if (i != dropped)
        {
            c[i] = Dequantise(bits.Read(ROTATION_BITS), ROTATION_BOUND, ROTATION_BITS);
            sum += c[i] * c[i];
        }
    // Three decoded components can sum past 1 (three at -0.7072 give about 1.5); without the max
    // the root would be NaN.
    c[dropped] = std::sqrt(std::max(0.0f, 1.0f - sum));
    // The glm constructor takes w first, while c holds x, y, z, w.
    out.rotation = glm::normalize(glm::quat(c[3], c[0], c[1], c[2]));
    if (flags & HasVelocity)
        for (int axis = 0; axis < 3; ++axis)
            out.velocity[axis] = Dequantise(bits.Read(VELOCITY_BITS), VELOCITY_BOUND, VELOCITY_BITS);
    bool finite =
        std::isfinite(out.position.x) && std::isfinite(out.position.y) && std::isfinite(out.position.z);
    // Running out of bytes midway only spoils the local pose, so one check here covers all the
    // reads above.
    if (r.failed() || !bits.PaddingClean() || !finite)
    {
        r.Fail();
        return false;
    }
    pose = out;
    return true;
}
} // namespace Engine::Net::PoseCodec
