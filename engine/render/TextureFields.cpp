/*
 * Converts texture fields between JSON and shared pointers, looking names up in the current
 * world's RenderAssets. A plain string means an image path for a Texture field but a render
 * texture name for a RenderTexture field; the object form goes through ReadRenderTexture for both.
 * Writing a render texture gives the object form, even if it was read from a bare name.
 */
#include "render/TextureFields.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "render/RenderAssets.h"
#include "scene/World.h"

namespace Engine
{
namespace
{
RenderAssets& AssetsFor(FieldContext& ctx)
{
    World* world = World::CurrentOrNull();
    // The code relies on Fail not returning, as the world is dereferenced right after.
    if (!world)
        ctx.Fail("a texture reference can only be read inside a world");
    return RenderAssets::Of(*world);
}

std::shared_ptr<RenderTexture> ReadRenderTexture(const Json& j, FieldContext& ctx)
{
    std::string name;
    FieldTraits<std::string>::Read(j["renderTexture"], name, ctx);
    if (name.empty())
        ctx.Fail("a render texture needs a name");
    RenderTextureFormat format;
    // A key that is absent keeps its default, so a reference giving only width 256 asks for
    // 256x512 with 24 depth bits and 1 sample.
    auto number = [&](const char* key, int& out)
    {
        if (auto it = j.find(key); it != j.end())
        {
            FieldContext::Scope scope(ctx, key);
            FieldTraits<int>::Read(*it, out, ctx);
        }
    };
    number("width", format.width);
    number("height", format.height);
    number("depthBits", format.depthBits);
    number("samples", format.samples);
    try
    {
        return AssetsFor(ctx).NamedRenderTexture(name, format);
    }
    catch (const ArgumentError& e)
    {
        // A format refused with ArgumentError, such as a width of 0, becomes a failure of the
        // field being read.
        ctx.Fail(e.what());
    }
}

Json WriteRenderTexture(const std::shared_ptr<RenderTexture>& texture)
{
    std::string name = texture->name();
    // Inside a world the name RenderAssets knows the texture by is written; without one, the
    // texture's own name has to do.
    if (World* world = World::CurrentOrNull())
        name = RenderAssets::Of(*world).NameOf(texture);
    const RenderTextureFormat& f = texture->format();
    return Json{{"renderTexture", name},
                {"width", f.width},
                {"height", f.height},
                {"depthBits", f.depthBits},
                {"samples", f.samples}};
}
} // namespace

void FieldTraits<std::shared_ptr<Texture>>::Read(const Json& j, std::shared_ptr<Texture>& v,
                                                 FieldContext& ctx)
{
    // Cleared first, so a null value or an image that cannot be loaded leaves the field empty
    // instead of holding its former texture.
    v.reset();
    if (j.is_null())
        return;
    if (j.is_string())
    {
        // A missing or unreadable image leaves the surface untextured rather than failing the whole scene.
        RenderAssets& assets = AssetsFor(ctx);
        // Only ContentError is caught; the missing-world check ran before the try and still fails
        // the read.
        try
        {
            v = assets.LoadTexture(j.get<std::string>());
        }
        catch (const ContentError& e)
        {
            Log::Error(std::string("[render] ") + e.what() + " (in " + ctx.File() + ", " + ctx.FieldPath() +
                       ")");
        }
    }
    else if (j.is_object() && j.contains("renderTexture"))
        v = ReadRenderTexture(j, ctx);
    else
        ctx.Fail("expected an image path or {\"renderTexture\": name, ...}, got " + j.dump());
}

Json FieldTraits<std::shared_ptr<Texture>>::Write(const std::shared_ptr<Texture>& v, FieldContext&)
{
    if (!v)
        return nullptr;
    // Render textures are tested first, because they have a name too and would otherwise be
    // written as an image path.
    if (auto rt = std::dynamic_pointer_cast<RenderTexture>(v))
        return WriteRenderTexture(rt);
    // An image made in code has no content path to refer to.
    return v->name().empty() ? Json(nullptr) : Json(v->name());
}

void FieldTraits<std::shared_ptr<RenderTexture>>::Read(const Json& j, std::shared_ptr<RenderTexture>& v,
                                                       FieldContext& ctx)
{
    v.reset();
    if (j.is_null())
        return;
    if (j.is_string())
    {
        std::string name = j.get<std::string>();
        // A bare name carries no format, so the default is passed: 512x512, 24 depth bits, 1
        // sample.
        v = AssetsFor(ctx).NamedRenderTexture(name, RenderTextureFormat{});
    }
    else if (j.is_object() && j.contains("renderTexture"))
        v = ReadRenderTexture(j, ctx);
    else
        ctx.Fail("expected a render texture name or {\"renderTexture\": name, ...}, got " + j.dump());
}

Json FieldTraits<std::shared_ptr<RenderTexture>>::Write(const std::shared_ptr<RenderTexture>& v,
                                                        FieldContext&)
{
    return v ? WriteRenderTexture(v) : Json(nullptr);
}
} // namespace Engine
