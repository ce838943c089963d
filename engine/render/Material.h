#pragma once
// A material: which shader draws a surface, its main colour and texture, and named
// float and colour properties ("_OutlineWidth" > 0 adds an outline pass).
//
// Authored as content/materials/PATH.json:
//   {"m_Shader": "Lit", "m_Color": [1, 0, 0, 1], "m_MainTexture": "images/Checker",
//    "m_Blend": "Opaque", "m_Floats": {"_OutlineWidth": 0.5}, "m_Colors": {"_OutlineColor": "#000000"}}
// Shaders: "Lit" (default), "Unlit", "Outline" (draws only the outline, in the main colour),
// "Particle". Blend: "Opaque", "Alpha", "Additive".
#include "core/Color.h"
#include "core/Fields.h"
#include "scene/Object.h"
#include "scene/Ref.h"

#include <map>
#include <memory>
#include <string>

namespace Engine
{
class Texture;
class World;

enum class BlendMode : int
{
    Opaque = 0,
    Alpha = 1,
    Additive = 2,
};

class Material final : public Object
{
public:
    Material() = default;

    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    // The content path it was loaded from; empty for copies and materials made in code.
    const std::string& path() const { return m_Path; }

    const std::string& shader() const { return m_Shader; }
    void SetShader(std::string shader) { m_Shader = std::move(shader); }
    BlendMode blend() const { return m_Blend; }
    void SetBlend(BlendMode blend) { m_Blend = blend; }

    const Color& color() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    const std::shared_ptr<Texture>& mainTexture() const { return m_MainTexture; }
    void SetMainTexture(std::shared_ptr<Texture> texture) { m_MainTexture = std::move(texture); }

    bool HasProperty(const std::string& name) const;
    float GetFloat(const std::string& name) const; // 0 when unset
    void SetFloat(const std::string& name, float value) { m_Floats[name] = value; }
    Color GetColor(const std::string& name) const; // "_Color" is the main colour; black when unset
    void SetColor(const std::string& name, const Color& color);
    const std::map<std::string, float>& floats() const { return m_Floats; }
    const std::map<std::string, Color>& colors() const { return m_Colors; }

    float outlineWidth() const { return GetFloat("_OutlineWidth"); }
    void CopyPropertiesFrom(const Material& other);

    // Reads the authored keys into this material (overwrite mode). ContentError names the file.
    void Read(const Json& json, World& world, const std::string& file);
    Json Write() const;

private:
    friend class RenderAssets;
    std::string m_Name;
    std::string m_Path;
    std::string m_Shader = "Lit";
    BlendMode m_Blend = BlendMode::Opaque;
    Color m_Color = Color::white;
    std::shared_ptr<Texture> m_MainTexture;
    std::map<std::string, float> m_Floats;
    std::map<std::string, Color> m_Colors;
};

// Authored material references: "path/Name" (content/materials/path/Name.json), an inline
// material object ({"m_Color": ...}), or {"instance": id} for a material copy in the same world.
template <> struct FieldTraits<Ref<Material>>
{
    static void Read(const Json& j, Ref<Material>& v, FieldContext& ctx);
    static Json Write(const Ref<Material>& v, FieldContext& ctx);
};
} // namespace Engine
