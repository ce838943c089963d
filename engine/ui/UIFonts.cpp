/*
 * Builds one ImGui font atlas on first use, with a regular face, a bold face and a reserved
 * rectangle for images, and hands out references into it. The accessors for the atlas, the fonts
 * and the image area go through one function-local static, so the first caller pays for
 * rasterising and later ones read the finished result. The fonts and the pixel pointer belong to
 * that atlas, so callers must not free them.
 */
#include "ui/UIFonts.h"

#include "core/Log.h"

#include <filesystem>
#include <imgui.h>

namespace Engine::UI::UIFonts
{
namespace
{
constexpr float kBakedSize = 32.0f;
// Room beside the glyphs for small widget images, so icons and text share one texture.
constexpr int kImageAreaWidth = 1024;
constexpr int kImageAreaHeight = 512;

struct Fonts
{
    ImFontAtlas atlas;
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    int imageArea = -1;

    Fonts()
    {
        // ImGui keeps the pointer and reads the table when the atlas is built, so it needs static
        // storage. Pairs are inclusive and the single 0 ends the list.
        static const ImWchar kRanges[] = {
            0x0020, 0x00FF, // Basic Latin + Latin-1
            0x2010, 0x2027, // dashes, quotes, bullet, ellipsis
            0x20AC, 0x20AC, // euro
            0x2190, 0x2193, // arrows
            0x2605, 0x2606, // stars
            0x00D7, 0x00D7, // multiplication sign
            0,
        };
        const std::filesystem::path dir = VOSTREL_FONT_DIR;
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        regular = Load(dir / "DejaVuSans.ttf", config, kRanges);
        bold = Load(dir / "DejaVuSans-Bold.ttf", config, kRanges);
        if (!regular)
        {
            Log::Warning("[ui] font " + (dir / "DejaVuSans.ttf").string() +
                         " not found; using ImGui's built-in font (install fonts-dejavu-core)");
            ImFontConfig fallback;
            fallback.SizePixels = kBakedSize;
            regular = atlas.AddFontDefault(&fallback);
        }
        if (!bold)
            bold = regular;
        atlas.TexDesiredWidth = 2048;
        // Must be requested before Build, which packs it together with the glyphs; ImagesArea
        // looks the place up later by this index.
        imageArea = atlas.AddCustomRectRegular(kImageAreaWidth, kImageAreaHeight);
        atlas.Build();
        // The colour copy every renderer uploads, made now so images can be written into it.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Called for its side effect: it fills TexPixelsRGBA32, which ImagesArea hands out. The
        // three outputs are not used.
        atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    }

    ImFont* Load(const std::filesystem::path& file, const ImFontConfig& config, const ImWchar* ranges)
    {
        // With an error code, a failed lookup counts as a missing file instead of throwing.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            return nullptr;
        return atlas.AddFontFromFileTTF(file.string().c_str(), kBakedSize, &config, ranges);
    }
};

Fonts& Instance()
{
    static Fonts fonts;
    return fonts;
}
} // namespace

ImFontAtlas& Atlas()
{
    return Instance().atlas;
}
ImFont* Regular()
{
    return Instance().regular;
}
ImFont* Bold()
{
    return Instance().bold;
}
ImageArea ImagesArea()
{
    Fonts& fonts = Instance();
    ImageArea area;
    if (const ImFontAtlasCustomRect* r = fonts.atlas.GetCustomRectByIndex(fonts.imageArea);
        r && r->IsPacked())
    {
        area.x = r->X;
        area.y = r->Y;
        area.width = r->Width;
        area.height = r->Height;
    }
    area.textureWidth = fonts.atlas.TexWidth;
    area.textureHeight = fonts.atlas.TexHeight;
    area.pixels =
        fonts.atlas.TexPixelsRGBA32 ? reinterpret_cast<uint8_t*>(fonts.atlas.TexPixelsRGBA32) : nullptr;
    return area;
}
float BakedSize()
{
    return kBakedSize;
}
} // namespace Engine::UI::UIFonts
