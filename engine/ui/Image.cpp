#include "ui/Image.h"

#include "render/Texture.h"
#include "scene/ComponentRegistry.h"
#include "ui/RectTransform.h"
#include "ui/UIBackend.h"
#include "ui/UIEvent.h"

#include <algorithm>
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
    uint64_t glTexture = m_GlTexture;
    glm::vec4 uvRect = m_UvRect;
    if (m_Texture)
    {
        glTexture = ctx.backend ? ctx.backend->TextureId(*m_Texture) : m_Texture->glTexture();
        // Image files keep their rows from the top; GL samples v = 0 at the first row.
        if (dynamic_cast<const Texture2D*>(m_Texture.get()))
            uvRect = {uvRect.x, 1 - uvRect.y, uvRect.z, -uvRect.w};
    }
    const bool textured = glTexture != 0;
    if (textured)
        list.PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(glTexture)));
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const int count = static_cast<int>(tris.size());
    list.PrimReserve(count, count);
    for (const glm::vec2& local : tris)
    {
        const glm::vec2 p = ctx.ToImGui(local + offset);
        ImVec2 uv = white;
        if (textured)
        {
            // GL textures start at the bottom row; ImGui's UV v runs downwards from the top.
            const float u = r.width > 0 ? (local.x - r.x) / r.width : 0;
            const float v = r.height > 0 ? (local.y - r.y) / r.height : 0;
            uv = ImVec2(uvRect.x + u * uvRect.z, uvRect.y + v * uvRect.w);
        }
        list.PrimWriteIdx(static_cast<ImDrawIdx>(list._VtxCurrentIdx));
        list.PrimWriteVtx(ImVec2(p.x, p.y), uv, col);
    }
    if (textured)
        list.PopTextureID();
}
} // namespace Engine::UI
