#pragma once
// The one font atlas every UI context shares: DejaVu Sans regular and bold,
// Latin-1 plus common punctuation, rasterised once per process.
struct ImFont;
struct ImFontAtlas;

namespace Engine::UI
{
namespace UIFonts
{
ImFontAtlas& Atlas();
ImFont* Regular();
ImFont* Bold();
// Pixel size the fonts were rasterised at; other sizes scale from it.
float BakedSize();
} // namespace UIFonts
} // namespace Engine::UI
