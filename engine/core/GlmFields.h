/*
 * Reads and writes glm vectors and rotations as flat JSON arrays by specialising FieldTraits for
 * each type. Reading goes through ReadFloats, which checks shape and element types and reports
 * problems to the FieldContext. Rotations choose their form by array length, and writing uses four
 * components, so angles read in do not come back out as angles.
 */
#pragma once
// JSON forms of the maths types: vectors as arrays; rotations as three Euler
// angles in degrees or four quaternion components (x, y, z, w).
#include "core/Fields.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine
{
namespace Detail
{
// The caller must supply room for N floats at out. Integers pass too, since is_number accepts
// them.
template <int N> void ReadFloats(const Json& j, float* out, FieldContext& ctx)
{
    if (!j.is_array() || j.size() != N)
        ctx.Fail("expected an array of " + std::to_string(N) + " numbers, got " + j.dump());
    for (int i = 0; i < N; ++i)
    {
        if (!j[i].is_number())
            ctx.Fail("expected a number at index " + std::to_string(i) + ", got " + j[i].dump());
        out[i] = j[i].get<float>();
    }
}
glm::quat EulerDegreesToQuat(float x, float y, float z);
} // namespace Detail

template <> struct FieldTraits<glm::vec2>
{
    // Passing &v.x relies on glm storing the components as consecutive floats.
    static void Read(const Json& j, glm::vec2& v, FieldContext& ctx) { Detail::ReadFloats<2>(j, &v.x, ctx); }
    static Json Write(const glm::vec2& v, FieldContext&) { return Json::array({v.x, v.y}); }
};
template <> struct FieldTraits<glm::vec3>
{
    static void Read(const Json& j, glm::vec3& v, FieldContext& ctx) { Detail::ReadFloats<3>(j, &v.x, ctx); }
    static Json Write(const glm::vec3& v, FieldContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct FieldTraits<glm::vec4>
{
    static void Read(const Json& j, glm::vec4& v, FieldContext& ctx) { Detail::ReadFloats<4>(j, &v.x, ctx); }
    static Json Write(const glm::vec4& v, FieldContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
template <> struct FieldTraits<glm::quat>
{
    static void Read(const Json& j, glm::quat& q, FieldContext& ctx)
    {
        // Length alone picks the form: [0, 90, 0] is a quarter turn about Y, while [0, 0, 0, 1] is
        // the identity.
        if (j.is_array() && j.size() == 3)
        {
            float e[3];
            Detail::ReadFloats<3>(j, e, ctx);
            q = Detail::EulerDegreesToQuat(e[0], e[1], e[2]);
            return;
        }
        float c[4];
        Detail::ReadFloats<4>(j, c, ctx);
        // The glm constructor takes w first, whereas the JSON keeps it last.
        q = glm::quat(c[3], c[0], c[1], c[2]);
    }
    static Json Write(const glm::quat& q, FieldContext&) { return Json::array({q.x, q.y, q.z, q.w}); }
};
} // namespace Engine
