/*
 * Implements materials as a few fixed fields plus two maps of named floats and colours, with JSON
 * reading and writing for materials and for references to them. Read changes just the keys that
 * are present, so it can overwrite a material as well as fill a new one. A reference is written as
 * the content path if there is one, otherwise as the properties plus an instance id. Reading a
 * reference loads by path, finds by id, or creates a material and fills it through Read.
 */
#include "render/Material.h"

#include "core/ColorFields.h"
#include "core/Errors.h"
#include "render/RenderAssets.h"
#include "render/TextureFields.h"
#include "scene/World.h"

namespace Engine
{
// The two built-in names count as present even when the texture is null; other names count once
// they have been set or read.
bool Material::HasProperty(const std::string& name) const
{
    return name == "_Color" || name == "_MainTex" || m_Floats.count(name) || m_Colors.count(name);
}

float Material::GetFloat(const std::string& name) const
{
    auto it = m_Floats.find(name);
    return it == m_Floats.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& name) const
{
    if (name == "_Color")
        return m_Color;
    auto it = m_Colors.find(name);
    return it == m_Colors.end() ? Color::black : it->second;
}

void Material::SetColor(const std::string& name, const Color& color)
{
    // The main colour goes to its field and not the map, so GetColor("_Color") and color() give
    // the same value.
    if (name == "_Color")
        m_Color = color;
    else
        m_Colors[name] = color;
}

// Copies everything but m_Path. The reference writer saves a material with a path as that path
// alone, so a copy that carried it would be saved as the original and lose its own changes. The
// texture is shared, not duplicated.
void Material::CopyPropertiesFrom(const Material& other)
{
    m_Name = other.m_Name;
    m_Shader = other.m_Shader;
    m_Blend = other.m_Blend;
    m_Color = other.m_Color;
    m_MainTexture = other.m_MainTexture;
    m_Floats = other.m_Floats;
    m_Colors = other.m_Colors;
}

// The two maps are merged by name: reading a = 2 over a = 1, b = 3 leaves a at 2 and b at 3.
void Material::Read(const Json& json, World& world, const std::string& file)
{
    FieldContext ctx(file);
    if (!json.is_object())
        ctx.Fail("a material is an object, got " + std::string(json.type_name()));
    // The "instance" key has to be let through, as the reference reader passes the whole written
    // object here when it rebuilds a copy. Other unknown keys fail, so a misspelt name is reported
    // and not ignored.
    for (const auto& [key, value] : json.items())
    {
        FieldContext::Scope scope(ctx, key);
        if (key == "m_Shader")
        {
            FieldTraits<std::string>::Read(value, m_Shader, ctx);
            if (m_Shader != "Lit" && m_Shader != "Unlit" && m_Shader != "Outline" && m_Shader != "Particle")
                ctx.Fail("unknown shader '" + m_Shader + "'; use Lit, Unlit, Outline or Particle");
        }
        else if (key == "m_Blend")
        {
            std::string blend;
            FieldTraits<std::string>::Read(value, blend, ctx);
            if (blend == "Opaque")
                m_Blend = BlendMode::Opaque;
            else if (blend == "Alpha")
                m_Blend = BlendMode::Alpha;
            else if (blend == "Additive")
                m_Blend = BlendMode::Additive;
            else
                ctx.Fail("unknown blend '" + blend + "'; use Opaque, Alpha or Additive");
        }
        else if (key == "m_Color")
            FieldTraits<Color>::Read(value, m_Color, ctx);
        else if (key == "m_MainTexture")
        {
            // The field reader takes no world argument, so the world is made current around the
            // call.
            World::Scope current(world);
            FieldTraits<std::shared_ptr<Texture>>::Read(value, m_MainTexture, ctx);
        }
        else if (key == "m_Floats")
        {
            if (!value.is_object())
                ctx.Fail("expected an object of names to numbers");
            for (const auto& [name, number] : value.items())
            {
                FieldContext::Scope inner(ctx, name);
                FieldTraits<float>::Read(number, m_Floats[name], ctx);
            }
        }
        else if (key == "m_Colors")
        {
            if (!value.is_object())
                ctx.Fail("expected an object of names to colours");
            for (const auto& [name, colour] : value.items())
            {
                FieldContext::Scope inner(ctx, name);
                FieldTraits<Color>::Read(colour, m_Colors[name], ctx);
            }
        }
        else if (key == "m_Name")
            FieldTraits<std::string>::Read(value, m_Name, ctx);
        else if (key != "type" && key != "instance")
            ctx.Fail(
                "unknown material key; use m_Shader, m_Blend, m_Color, m_MainTexture, m_Floats or m_Colors");
    }
}

Json Material::Write() const
{
    FieldContext ctx;
    // Indexed by the numeric value of BlendMode, so the order must follow the enum: Additive is 2
    // and picks the third name.
    static const char* kBlends[] = {"Opaque", "Alpha", "Additive"};
    Json j = Json::object();
    j["m_Name"] = m_Name;
    j["m_Shader"] = m_Shader;
    j["m_Blend"] = kBlends[static_cast<int>(m_Blend)];
    j["m_Color"] = FieldTraits<Color>::Write(m_Color, ctx);
    if (m_MainTexture)
        j["m_MainTexture"] = FieldTraits<std::shared_ptr<Texture>>::Write(m_MainTexture, ctx);
    // Starts as an empty object and not null, because Read rejects an m_Floats that is not an
    // object.
    Json floats = Json::object();
    for (const auto& [k, v] : m_Floats)
        floats[k] = v;
    j["m_Floats"] = floats;
    Json colors = Json::object();
    for (const auto& [k, v] : m_Colors)
        colors[k] = FieldTraits<Color>::Write(v, ctx);
    j["m_Colors"] = colors;
    return j;
}

void FieldTraits<Ref<Material>>::Read(const Json& j, Ref<Material>& v, FieldContext& ctx)
{
    v.Reset();
    if (j.is_null())
        return;
    World* world = World::CurrentOrNull();
    if (!world)
        ctx.Fail("a material reference can only be read inside a world");
    RenderAssets& assets = RenderAssets::Of(*world);
    if (j.is_string())
    {
        v = Ref<Material>(&assets.LoadMaterial(j.get<std::string>()));
        return;
    }
    if (!j.is_object())
        ctx.Fail("expected a material path, an inline material or {\"instance\": id}, got " + j.dump());
    // A live instance wins over the properties beside it: they are not applied, so references with
    // the same id end up at one material.
    if (auto it = j.find("instance"); it != j.end())
    {
        if (!it->is_number_unsigned())
            ctx.Fail("\"instance\" must be a material id");
        if (Material* found = assets.FindMaterial(it->get<uint64_t>()))
        {
            v = Ref<Material>(found);
            return;
        }
        // The copy was freed meanwhile: rebuild it from the properties written beside the id.
    }
    Material& created = assets.CreateMaterial();
    created.Read(j, *world, ctx.File());
    v = Ref<Material>(&created);
}

Json FieldTraits<Ref<Material>>::Write(const Ref<Material>& v, FieldContext&)
{
    const Material* m = v.Get();
    if (!m)
        return nullptr;
    if (!m->path().empty())
        return m->path();
    Json j = m->Write();
    j["instance"] = m->instanceId();
    return j;
}
} // namespace Engine
