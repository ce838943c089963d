#pragma once
// A coloured or textured rectangle, optionally filled only in part (gauges).
#include "core/GlmFields.h"
#include "ui/FillGeometry.h"
#include "ui/Graphic.h"

#include <cstdint>
#include <functional>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace Engine
{
class Texture;
}

namespace Engine::UI
{
enum class ImageType : int
{
    Simple = 0,
    Filled = 3,
};

class Image final : public Graphic
{
public:
    // GL texture name (0: plain colour); uv as (x, y, width, height), y up. A render
    // texture read bottom-up shows upright with the default rectangle.
    uint64_t texture() const;
    void SetTexture(uint64_t glTexture, glm::vec4 uvRect = {0, 0, 1, 1})
    {
        m_Texture = glTexture;
        m_TextureObject.reset();
        m_UvRect = uvRect;
    }
    // A renderer texture (a render texture, or an image once the renderer has uploaded it);
    // its current GL name is taken each frame, image rows from the top are flipped upright.
    void SetTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& textureObject() const { return m_TextureObject; }
    // A content path the texture resolver turns into a texture ("" clears it).
    const std::string& sprite() const { return m_Sprite; }
    void SetSprite(const std::string& path);

    ImageType type() const { return m_Type; }
    void SetType(ImageType t) { m_Type = t; }
    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float amount);
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod m) { m_FillMethod = m; }
    int fillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int o) { m_FillOrigin = o; }
    bool fillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool c) { m_FillClockwise = c; }

    // The filled part as triangles in local space (the whole rectangle for Simple).
    std::vector<glm::vec2> Geometry() const;

    // Turns sprite paths into GL textures; installed by the renderer's wiring (none headless).
    using TextureResolver = std::function<uint64_t(const std::string& path)>;
    static void SetTextureResolver(TextureResolver resolver);

    void Awake() override;

    static void Reflect(Fields<Image>& f)
    {
        f.Base<Graphic>()
            .Field("m_Sprite", &Image::m_Sprite)
            .Field("m_UvRect", &Image::m_UvRect)
            .Field("m_Type", &Image::m_Type)
            .Field("m_FillMethod", &Image::m_FillMethod)
            .Field("m_FillOrigin", &Image::m_FillOrigin)
            .Field("m_FillAmount", &Image::m_FillAmount)
            .Field("m_FillClockwise", &Image::m_FillClockwise);
    }

    std::string m_Sprite;
    glm::vec4 m_UvRect{0.0f, 0.0f, 1.0f, 1.0f};
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Horizontal;
    int m_FillOrigin = 0;
    float m_FillAmount = 1;
    bool m_FillClockwise = true;

protected:
    void DrawShape(DrawContext& ctx, const Color& color, glm::vec2 offset) override;

private:
    uint64_t m_Texture = 0;
    std::shared_ptr<Texture> m_TextureObject;
};
} // namespace Engine::UI
