/*
 * Maps each supported type to a NetCodec specialisation, which the free Write and Read templates
 * select at compile time. Container codecs call their element's codec, so nested containers need
 * no extra code. The codecs add no type or field tags, so both ends must handle the same types in
 * the same order. A failed read is recorded in the reader, whose ok() should be tested before the
 * values are used.
 */
#pragma once
// How each value type travels. Replicated fields, command and RPC arguments all use these.
// Specialise NetCodec<T> for a new type (Write and Read; Read leaves failures to the reader).
#include "core/Color.h"
#include "net/NetReader.h"
#include "net/NetWriter.h"

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine::Net
{
// Declared without a body, so using a type that has no specialisation fails to compile. Enable is
// there for enable_if_t, which yields void, matching the default, when its condition holds and
// otherwise takes that specialisation out of the choice.
template <typename T, typename Enable = void> struct NetCodec;

template <> struct NetCodec<bool>
{
    static constexpr uint32_t MIN_BYTES = 1;
    static void Write(NetWriter& w, bool v) { w.WriteBool(v); }
    static void Read(NetReader& r, bool& v) { v = r.ReadBool(); }
};

// Integers of 32 bits or fewer travel packed; a negative one as its two's-complement pattern.
template <typename T>
struct NetCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) <= 4)>>
{
    static constexpr uint32_t MIN_BYTES = 1;
    static void Write(NetWriter& w, T v)
    {
        if constexpr (std::is_signed_v<T>)
            w.WritePackedInt32(static_cast<int32_t>(v));
        else
            w.WritePackedUInt32(static_cast<uint32_t>(v));
    }
    static void Read(NetReader& r, T& v)
    {
        // The unsigned read serves signed types too: -1 travels as 0xFFFFFFFF and the cast to a
        // signed type brings it back.
        uint32_t raw = r.ReadPackedUInt32();
        if constexpr (sizeof(T) < 4)
        {
            // A narrow type accepts only values it can hold.
            if constexpr (std::is_signed_v<T>)
            {
                int32_t s = static_cast<int32_t>(raw);
                // For int8_t, 0xFFFFFF80 becomes -128 and passes, while 200 exceeds 127 and fails.
                // No return follows Fail, so the reader's state, not v, tells a bad value.
                if (s < std::numeric_limits<T>::min() || s > std::numeric_limits<T>::max())
                    r.Fail();
                v = static_cast<T>(s);
            }
            else
            {
                // For uint8_t, 300 fails here; the cast alone would quietly turn it into 44.
                if (raw > std::numeric_limits<T>::max())
                    r.Fail();
                v = static_cast<T>(raw);
            }
        }
        else
            v = static_cast<T>(raw);
    }
};

// Fixed width rather than packed, so a small value takes eight bytes as well. Signed values pass
// through the unsigned type and back unchanged.
template <typename T> struct NetCodec<T, std::enable_if_t<std::is_integral_v<T> && (sizeof(T) == 8)>>
{
    static constexpr uint32_t MIN_BYTES = 8;
    static void Write(NetWriter& w, T v) { w.WriteUInt64(static_cast<uint64_t>(v)); }
    static void Read(NetReader& r, T& v) { v = static_cast<T>(r.ReadUInt64()); }
};

// Enumerations travel as 4-byte ints.
template <typename T> struct NetCodec<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static constexpr uint32_t MIN_BYTES = 4;
    static void Write(NetWriter& w, T v) { w.WriteInt32(static_cast<int32_t>(v)); }
    // The number is not compared with the enumerators, so v may hold one that has no name; a
    // switch on it needs a default. Enumerators must fit in 32 bits.
    static void Read(NetReader& r, T& v) { v = static_cast<T>(r.ReadInt32()); }
};

template <> struct NetCodec<float>
{
    static constexpr uint32_t MIN_BYTES = 4;
    static void Write(NetWriter& w, float v) { w.WriteFloat(v); }
    static void Read(NetReader& r, float& v) { v = r.ReadFloat(); }
};

template <> struct NetCodec<std::string>
{
    static constexpr uint32_t MIN_BYTES = 1;
    static void Write(NetWriter& w, const std::string& v) { w.WriteString(v); }
    static void Read(NetReader& r, std::string& v) { v = r.ReadString(); }
};

// Covers vec2, vec3 and vec4 of default precision; a vec3 takes 12 bytes. A quaternion is a
// different glm type and has its own codec.
template <glm::length_t N> struct NetCodec<glm::vec<N, float, glm::defaultp>>
{
    static constexpr uint32_t MIN_BYTES = 4 * N;
    static void Write(NetWriter& w, const glm::vec<N, float, glm::defaultp>& v)
    {
        for (glm::length_t i = 0; i < N; ++i)
            w.WriteFloat(v[i]);
    }
    static void Read(NetReader& r, glm::vec<N, float, glm::defaultp>& v)
    {
        for (glm::length_t i = 0; i < N; ++i)
            v[i] = r.ReadFloat();
    }
};

// x, y, z, w.
template <> struct NetCodec<glm::quat>
{
    static constexpr uint32_t MIN_BYTES = 16;
    static void Write(NetWriter& w, const glm::quat& q)
    {
        // Naming the members fixes the wire order independently of glm's, whose quaternion
        // constructor takes w first.
        w.WriteFloat(q.x);
        w.WriteFloat(q.y);
        w.WriteFloat(q.z);
        w.WriteFloat(q.w);
    }
    static void Read(NetReader& r, glm::quat& q)
    {
        q.x = r.ReadFloat();
        q.y = r.ReadFloat();
        q.z = r.ReadFloat();
        q.w = r.ReadFloat();
    }
};

// r, g, b, a.
template <> struct NetCodec<Color>
{
    static constexpr uint32_t MIN_BYTES = 16;
    static void Write(NetWriter& w, const Color& c)
    {
        w.WriteFloat(c.r);
        w.WriteFloat(c.g);
        w.WriteFloat(c.b);
        w.WriteFloat(c.a);
    }
    static void Read(NetReader& r, Color& c)
    {
        c.r = r.ReadFloat();
        c.g = r.ReadFloat();
        c.b = r.ReadFloat();
        c.a = r.ReadFloat();
    }
};

// Arrays: a packed count (capped), then the elements.
template <typename T> struct NetCodec<std::vector<T>>
{
    // An empty vector is just its count, which packs into one byte, whatever the element type.
    static constexpr uint32_t MIN_BYTES = 1;
    static void Write(NetWriter& w, const std::vector<T>& v)
    {
        // Precondition: no more than Limits::MAX_ARRAY_COUNT elements, the bound Read hands to
        // ReadCount.
        w.WritePackedUInt32(static_cast<uint32_t>(v.size()));
        for (const T& e : v)
            NetCodec<T>::Write(w, e);
    }
    static void Read(NetReader& r, std::vector<T>& v)
    {
        // The element's MIN_BYTES goes along with the cap, so it must not exceed the smallest
        // encoding an element can have, or valid arrays could be refused. The count is settled
        // before reserve, which allocates from it.
        uint32_t count = r.ReadCount(Limits::MAX_ARRAY_COUNT, NetCodec<T>::MIN_BYTES);
        v.clear();
        v.reserve(count);
        // Stops once the reader has failed, so v may end up with fewer than count elements, the
        // last of them possibly invalid.
        for (uint32_t i = 0; i < count && r.ok(); ++i)
        {
            T e{};
            NetCodec<T>::Read(r, e);
            v.push_back(std::move(e));
        }
    }
};

template <typename T, size_t N> struct NetCodec<std::array<T, N>>
{
    // No count is sent, so N is part of the format and both ends must agree on it. For three
    // floats this gives 3 * 4 = 12.
    static constexpr uint32_t MIN_BYTES = N * NetCodec<T>::MIN_BYTES;
    static void Write(NetWriter& w, const std::array<T, N>& v)
    {
        for (const T& e : v)
            NetCodec<T>::Write(w, e);
    }
    static void Read(NetReader& r, std::array<T, N>& v)
    {
        for (T& e : v)
            NetCodec<T>::Read(r, e);
    }
};

template <typename T> void Write(NetWriter& w, const T& value)
{
    // Decay turns a string literal's array type into char*, which has no codec, so text must be
    // passed as std::string.
    NetCodec<std::decay_t<T>>::Write(w, value);
}
template <typename T> void Read(NetReader& r, T& value)
{
    NetCodec<T>::Read(r, value);
}

// For a type with no specialisation this is false rather than a compile error, so templates can
// use it to constrain their parameters.
template <typename T>
concept NetSerializable = requires(NetWriter& w, NetReader& r, T& v)
{
    NetCodec<T>::Write(w, v);
    NetCodec<T>::Read(r, v);
};
} // namespace Engine::Net
