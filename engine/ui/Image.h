#pragma once
// A coloured or textured rectangle, optionally filled only in part (gauges).
#include "core/GlmFields.h"
#include "render/TextureFields.h"
#include "ui/FillGeometry.h"
#include "ui/Graphic.h"

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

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
    // A renderer texture: an image file or a named render texture, authored as
    // "images/Name" or {"renderTexture": "Name", ...}. Images (rows from the top) show
    // upright; render textures too. Null: a plain colour.
    const std::shared_ptr<Texture>& texture() const { return m_Texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { m_Texture = std::move(texture); }
    // A GL texture made elsewhere (tools); uv as (x, y, width, height) with v from the first row.
    void SetGlTexture(uint64_t glTexture, glm::vec4 uvRect = {0, 0, 1, 1})
    {
        m_GlTexture = glTexture;
        m_UvRect = uvRect;
    }
    uint64_t glTexture() const { return m_GlTexture; }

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

    static void Reflect(Fields<Image>& f)
    {
        f.Base<Graphic>()
            .Field("m_Texture", &Image::m_Texture)
            .Field("m_UvRect", &Image::m_UvRect)
            .Field("m_Type", &Image::m_Type)
            .Field("m_FillMethod", &Image::m_FillMethod)
            .Field("m_FillOrigin", &Image::m_FillOrigin)
            .Field("m_FillAmount", &Image::m_FillAmount)
            .Field("m_FillClockwise", &Image::m_FillClockwise);
    }

    std::shared_ptr<Texture> m_Texture;
    glm::vec4 m_UvRect{0.0f, 0.0f, 1.0f, 1.0f};
    ImageType m_Type = ImageType::Simple;
    FillMethod m_FillMethod = FillMethod::Horizontal;
    int m_FillOrigin = 0;
    float m_FillAmount = 1;
    bool m_FillClockwise = true;

protected:
    void DrawShape(DrawContext& ctx, const Color& color, glm::vec2 offset) override;

private:
    // What to sample: the shared atlas, a GL texture of its own, or nothing (plain colour).
    struct Source
    {
        uint64_t glTexture = 0;
        glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f}; // ImGui's uv, v from the first row
        bool atlas = false;
        bool textured = false;
    };
    Source SourceFor(const DrawContext& ctx) const;

    uint64_t m_GlTexture = 0;
};
} // namespace Engine::UI
