/*
 * Packs small textures into a rectangle of a shared RGBA buffer in shelves: images go left to
 * right, and a new shelf starts below the tallest one when the width runs out. Place finds or
 * allocates a slot, copies the pixels when the texture's version differs from the slot's, and
 * returns the UVs. Slots of dead textures move to a free list, which Allocate tries before taking
 * new space.
 */
#include "ui/UIImageAtlas.h"

#include "render/Texture.h"

#include <algorithm>
#include <cstring>

namespace Engine::UI
{
UIImageAtlas& UIImageAtlas::Shared()
{
    static UIImageAtlas atlas(UIFonts::ImagesArea());
    return atlas;
}

UIImageAtlas::UIImageAtlas(UIFonts::ImageArea area) : m_Area(area) {}

std::optional<glm::vec4> UIImageAtlas::Place(const std::shared_ptr<Texture>& texture)
{
    const auto* image = dynamic_cast<const Texture2D*>(texture.get());
    if (!image || !m_Area.pixels || image->width() <= 0 || image->height() <= 0 ||
        image->width() > kMaxSide || image->height() > kMaxSide)
        return std::nullopt;
    auto it = m_Slots.find(image);
    if (it != m_Slots.end() && it->second.texture.lock() != texture)
    {
        // A texture that died and another one made at its address.
        m_Freed.push_back(it->second);
        m_Slots.erase(it);
        it = m_Slots.end();
    }
    if (it == m_Slots.end())
    {
        // Borders of one texel each side: linear filtering at the edges reads the image's own
        // edge again, as clamping a texture of its own would.
        std::optional<Slot> slot = Allocate(image->width() + 2, image->height() + 2);
        if (!slot)
            return std::nullopt;
        slot->texture = texture;
        // The version check below copies the pixels when the texture's version is anything other
        // than this 0.
        slot->version = 0;
        it = m_Slots.emplace(image, *slot).first;
    }
    Slot& slot = it->second;
    if (slot.version != image->version())
    {
        Write(slot, image->pixels());
        slot.version = image->version();
        ++m_Version;
    }
    return Uv(slot);
}

std::optional<UIImageAtlas::Slot> UIImageAtlas::Allocate(int width, int height)
{
    if (std::optional<Slot> freed = ReuseFreed(width, height))
        return freed;
    // In an area 1024 wide, images of 256 take 258 each: three end at 774, and a fourth would
    // reach 1032, so it opens a new shelf.
    if (m_ShelfX + width > m_Area.width)
    {
        m_ShelfY += m_ShelfHeight;
        m_ShelfX = 0;
        m_ShelfHeight = 0;
    }
    if (width > m_Area.width || m_ShelfY + height > m_Area.height)
    {
        // Full: the places of images that are gone may still fit.
        for (auto it = m_Slots.begin(); it != m_Slots.end();)
        {
            if (it->second.texture.expired())
            {
                m_Freed.push_back(it->second);
                it = m_Slots.erase(it);
            }
            else
                ++it;
        }
        return ReuseFreed(width, height);
    }
    Slot slot;
    slot.x = m_Area.x + m_ShelfX;
    slot.y = m_Area.y + m_ShelfY;
    slot.width = width;
    slot.height = height;
    m_ShelfX += width;
    m_ShelfHeight = std::max(m_ShelfHeight, height);
    return slot;
}

std::optional<UIImageAtlas::Slot> UIImageAtlas::ReuseFreed(int width, int height)
{
    // First fit. The slot takes the requested size because Write and Uv work out the image's size
    // from it.
    for (auto it = m_Freed.begin(); it != m_Freed.end(); ++it)
        if (it->width >= width && it->height >= height)
        {
            Slot slot = *it;
            m_Freed.erase(it);
            slot.width = width;
            slot.height = height;
            return slot;
        }
    return std::nullopt;
}

void UIImageAtlas::Write(const Slot& slot, const std::vector<uint8_t>& rgba)
{
    const int w = slot.width - 2, h = slot.height - 2;
    const auto stride = static_cast<size_t>(m_Area.textureWidth) * 4;
    // Rows -1 and h are the border. For an image 16 rows high this writes 18 rows, reading source
    // rows 0, 0, 1 and so on to 15, 15.
    for (int row = -1; row <= h; ++row)
    {
        const int from = std::clamp(row, 0, h - 1);
        const uint8_t* src = rgba.data() + static_cast<size_t>(from) * w * 4;
        uint8_t* dst = m_Area.pixels + static_cast<size_t>(slot.y + 1 + row) * stride + (slot.x + 1) * 4;
        std::memcpy(dst, src, static_cast<size_t>(w) * 4);
        std::memcpy(dst - 4, src, 4);
        std::memcpy(dst + static_cast<size_t>(w) * 4, src + static_cast<size_t>(w - 1) * 4, 4);
    }
}

glm::vec4 UIImageAtlas::Uv(const Slot& slot) const
{
    // The border is left out: a slot at x 100 with width 18 in a 2048 texture gives u from
    // 101/2048 to 117/2048, the image's 16 texels.
    const auto tw = static_cast<float>(m_Area.textureWidth), th = static_cast<float>(m_Area.textureHeight);
    return {static_cast<float>(slot.x + 1) / tw, static_cast<float>(slot.y + 1) / th,
            static_cast<float>(slot.x + slot.width - 1) / tw,
            static_cast<float>(slot.y + slot.height - 1) / th};
}
} // namespace Engine::UI
