#include "ui/Image.h"

#include "render/Texture.h"
#include "scene/ComponentRegistry.h"
#include "ui/RectTransform.h"
#include "ui/UIBackend.h"
#include "ui/UIEvent.h"
#include "ui/UIImageAtlas.h"

#include <algorithm>
#include <array>
#include <imgui.h>

namespace Engine::UI
{
ENGINE_REGISTER_COMPONENT(Engine::UI::Image, "Image");
ENGINE_REGISTER_UI_METHOD(Engine::UI::Image, SetFillAmount);

void Image::SetFillAmount(float amount)
{
    m_FillAmount = std::clamp(amount, 0.0f, 1.0f);
}

std::vector<glm::vec2> Image::Geometry() const
{
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    if (m_Type == ImageType::Filled)
        return FillGeometry::Triangles(r, {m_FillMethod, m_FillOrigin, m_FillAmount, m_FillClockwise});
    return FillGeometry::Triangles(r, {FillMethod::Horizontal, 0, 1, true});
}

Image::Source Image::SourceFor(const DrawContext& ctx) const
{
    Source source;
    source.glTexture = m_GlTexture;
    source.uvRect = m_UvRect;
    source.textured = m_GlTexture != 0;
    if (!m_Texture)
        return source;
    // Image files keep their rows from the top; GL samples v = 0 at the first row.
    const bool image = dynamic_cast<const Texture2D*>(m_Texture.get()) != nullptr;
    if (image)
        source.uvRect = {m_UvRect.x, 1 - m_UvRect.y, m_UvRect.z, -m_UvRect.w};
    // Small images share the font texture, unless the rectangle reaches past the image's
    // edges (clamped on a texture of its own, a neighbour's texels in the atlas).
    const glm::vec4 r = m_UvRect;
    const bool inside = r.x >= 0 && r.y >= 0 && r.x + r.z <= 1 && r.y + r.w <= 1 && r.z >= 0 && r.w >= 0;
    if (image && inside)
        if (const std::optional<glm::vec4> place = UIImageAtlas::Shared().Place(m_Texture))
        {
            const glm::vec2 size(place->z - place->x, place->w - place->y);
            source.uvRect = {place->x + source.uvRect.x * size.x, place->y + source.uvRect.y * size.y,
                             source.uvRect.z * size.x, source.uvRect.w * size.y};
            source.atlas = true;
            source.textured = true;
            return source;
        }
    source.glTexture = ctx.backend ? ctx.backend->TextureId(*m_Texture) : m_Texture->glTexture();
    source.textured = source.glTexture != 0;
    return source;
}

namespace
{
// A triangle list's distinct points, and which of them each point is: corners that neighbouring
// triangles share are written once (a rectangle takes four vertices, not six).
struct SharedCorners
{
    static constexpr size_t kMax = 24; // a radial fill has at most 15 points
    std::array<glm::vec2, kMax> corners;
    std::array<ImDrawIdx, kMax> cornerOf{};
    size_t count = 0;
    bool shared = false; // longer lists are written point by point
};

SharedCorners ShareCorners(const std::vector<glm::vec2>& tris)
{
    SharedCorners out;
    if (tris.size() > SharedCorners::kMax)
        return out;
    out.shared = true;
    for (size_t i = 0; i < tris.size(); ++i)
    {
        size_t j = 0;
        while (j < out.count && out.corners[j] != tris[i])
            ++j;
        if (j == out.count)
            out.corners[out.count++] = tris[i];
        out.cornerOf[i] = static_cast<ImDrawIdx>(j);
    }
    return out;
}
} // namespace

void Image::DrawShape(DrawContext& ctx, const Color& color, glm::vec2 offset)
{
    const RectTransform* rt = rectTransform();
    if (!rt)
        return;
    const Rect r = rt->rect();
    const std::vector<glm::vec2> tris = Geometry();
    if (tris.empty())
        return;
    const ImU32 col = PackColor(color);
    ImDrawList& list = *ctx.list;
    const Source source = SourceFor(ctx);
    const glm::vec4 uvRect = source.uvRect;
    const bool textured = source.textured;
    if (textured)
        list.PushTextureID(source.atlas
                               ? ImGui::GetIO().Fonts->TexID
                               : reinterpret_cast<ImTextureID>(static_cast<intptr_t>(source.glTexture)));
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const SharedCorners shared = ShareCorners(tris);
    const int points = static_cast<int>(tris.size());
    const int vertices = shared.shared ? static_cast<int>(shared.count) : points;
    list.PrimReserve(points, vertices);
    const auto first = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    for (int i = 0; i < vertices; ++i)
    {
        const glm::vec2 local = shared.shared ? shared.corners[i] : tris[i];
        const glm::vec2 p = ctx.ToImGui(local + offset);
        ImVec2 uv = white;
        if (textured)
        {
            // GL textures start at the bottom row; ImGui's UV v runs downwards from the top.
            const float u = r.width > 0 ? (local.x - r.x) / r.width : 0;
            const float v = r.height > 0 ? (local.y - r.y) / r.height : 0;
            uv = ImVec2(uvRect.x + u * uvRect.z, uvRect.y + v * uvRect.w);
        }
        list.PrimWriteVtx(ImVec2(p.x, p.y), uv, col);
    }
    for (int i = 0; i < points; ++i)
        list.PrimWriteIdx(static_cast<ImDrawIdx>(first + (shared.shared ? shared.cornerOf[i] : i)));
    if (textured)
        list.PopTextureID();
}
} // namespace Engine::UI
