#pragma once
// JSON form of Engine::Color for authored widget fields: [r, g, b] or [r, g, b, a]
// (0..1), or a "#RRGGBB" / "#RRGGBBAA" string.
#include "core/Color.h"
#include "core/Fields.h"

namespace Engine
{
template <> struct FieldTraits<Color>
{
    static void Read(const Json& j, Color& v, FieldContext& ctx)
    {
        if (j.is_string())
        {
            std::optional<Color> parsed = Color::TryFromHex(j.get<std::string>());
            if (!parsed)
                ctx.Fail("colour " + j.dump() + " is not \"#RRGGBB\" or \"#RRGGBBAA\"");
            v = *parsed;
            return;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            ctx.Fail("expected a colour as [r, g, b(, a)] or \"#RRGGBB\", got " + j.dump());
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i)
        {
            if (!j[i].is_number())
                ctx.Fail("expected a number at index " + std::to_string(i) + ", got " + j[i].dump());
            c[i] = j[i].get<float>();
        }
        v = Color(c[0], c[1], c[2], c[3]);
    }
    static Json Write(const Color& v, FieldContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};
} // namespace Engine
