#include "ui/UIFonts.h"

#include "core/Log.h"

#include <filesystem>
#include <imgui.h>

namespace Engine::UI::UIFonts
{
namespace
{
constexpr float kBakedSize = 32.0f;

struct Fonts
{
    ImFontAtlas atlas;
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;

    Fonts()
    {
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
        atlas.Build();
    }

    ImFont* Load(const std::filesystem::path& file, const ImFontConfig& config, const ImWchar* ranges)
    {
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
float BakedSize()
{
    return kBakedSize;
}
} // namespace Engine::UI::UIFonts
