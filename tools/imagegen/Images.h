#pragma once
// The catalogue of generated images: each is drawn from signed distances and noise,
// the same pixels on every build.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ImageGen
{
struct Rgba
{
    float r, g, b, a;
};

struct ImageSpec
{
    std::string name;
    int size;
    // Colour at a point of the square, x and y in -1..1 (y up).
    std::function<Rgba(float x, float y)> shade;
    std::string purpose;
};

const std::vector<ImageSpec>& Catalogue();
// Shading helpers shared by the image sets.
float Clamp01(float v);
// Value noise on the integer lattice, and four octaves of it; both in 0..1.
float ValueNoise(float x, float y);
float Fbm(float x, float y);

// The arena pictures of the selectors (part of the catalogue).
std::vector<ImageSpec> PreviewImages();
// The icons of the HUD, the match overlay and the result screens (part of the catalogue).
std::vector<ImageSpec> IconImages();
// Draws with 4x4 supersampling; rows from the top, RGBA bytes.
std::vector<uint8_t> Draw(const ImageSpec& desc);
} // namespace ImageGen
