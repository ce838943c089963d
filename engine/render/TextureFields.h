#pragma once
// Authored texture references: "images/Name" (an image file), or a render texture by
// name, {"renderTexture": "Name", "width": 512, "height": 512, "depthBits": 24, "samples": 4};
// every reference to the same name in a world shares one texture.
#include "core/Fields.h"
#include "render/Texture.h"

#include <memory>

namespace Engine
{
template <> struct FieldTraits<std::shared_ptr<Texture>>
{
    static void Read(const Json& j, std::shared_ptr<Texture>& v, FieldContext& ctx);
    static Json Write(const std::shared_ptr<Texture>& v, FieldContext& ctx);
};
template <> struct FieldTraits<std::shared_ptr<RenderTexture>>
{
    static void Read(const Json& j, std::shared_ptr<RenderTexture>& v, FieldContext& ctx);
    static Json Write(const std::shared_ptr<RenderTexture>& v, FieldContext& ctx);
};
} // namespace Engine
