#pragma once
// The one font atlas every UI context shares: DejaVu Sans regular and bold,
// Latin-1 plus common punctuation, rasterised once per process, with room for images.
#include <cstdint>

struct ImFont;
struct ImFontAtlas;

namespace Engine::UI
{
namespace UIFonts
{
ImFontAtlas& Atlas();
ImFont* Regular();
ImFont* Bold();
// The part of the atlas kept free for widget images (see UIImageAtlas), in texels of
// the atlas's RGBA copy; width 0 when it could not be reserved.
struct ImageArea
{
    int x = 0, y = 0, width = 0, height = 0;
    int textureWidth = 0, textureHeight = 0;
    uint8_t* pixels = nullptr; // textureWidth * textureHeight RGBA texels, rows from the top
};
ImageArea ImagesArea();
// Pixel size the fonts were rasterised at; other sizes scale from it.
float BakedSize();
} // namespace UIFonts
} // namespace Engine::UI
