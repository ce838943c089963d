#pragma once
// JSON form of Engine::AnimationCurve for authored fields: {"keys": [[time, value, in, out], ...]}.
#include "core/AnimationCurve.h"
#include "core/Errors.h"
#include "core/Fields.h"

namespace Engine
{
template <> struct FieldTraits<AnimationCurve>
{
    static void Read(const Json& j, AnimationCurve& v, FieldContext& ctx)
    {
        try
        {
            v = AnimationCurve::FromJson(j, ctx.File());
        }
        catch (const ContentError& e)
        {
            ctx.Fail(e.what());
        }
    }
    static Json Write(const AnimationCurve& v, FieldContext&)
    {
        Json j;
        to_json(j, v);
        return j;
    }
};
} // namespace Engine
