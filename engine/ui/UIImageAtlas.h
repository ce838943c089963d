#pragma once
// Small widget images packed into the spare area of the shared font texture, so a canvas
// of icons and text draws in one call per mask instead of one per texture change.
// Images are packed on their first draw and keep their place while they live; changed
// pixels are copied again. Renderers upload the area again when `version` moves.
#include "ui/UIFonts.h"

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Engine
{
class Texture;
}

namespace Engine::UI
{
class UIImageAtlas
{
public:
    // Larger images keep a texture of their own.
    static constexpr int kMaxSide = 256;

    // The one over the font atlas's image area.
    static UIImageAtlas& Shared();
    // Over any RGBA buffer laid out as `area` says.
    explicit UIImageAtlas(UIFonts::ImageArea area);

    // Where the image sits in the atlas texture as (u0, v0, u1, v1), v from the first row;
    // nullopt for render textures, large images and when the area is full.
    std::optional<glm::vec4> Place(const std::shared_ptr<Texture>& texture);

    uint32_t version() const { return m_Version; }
    const UIFonts::ImageArea& area() const { return m_Area; }

private:
    struct Slot
    {
        std::weak_ptr<Texture> texture;
        int x = 0, y = 0, width = 0, height = 0; // with the one-texel border
        uint32_t version = 0;
    };

    std::optional<Slot> Allocate(int width, int height);
    std::optional<Slot> ReuseFreed(int width, int height);
    void Write(const Slot& slot, const std::vector<uint8_t>& rgba);
    glm::vec4 Uv(const Slot& slot) const;

    UIFonts::ImageArea m_Area;
    std::unordered_map<const Texture*, Slot> m_Slots;
    std::vector<Slot> m_Freed;
    int m_ShelfX = 0, m_ShelfY = 0, m_ShelfHeight = 0;
    uint32_t m_Version = 0;
};
} // namespace Engine::UI
