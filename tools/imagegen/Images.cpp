/*
 * Holds the base set of generated images, joins it with the previews and icons into one catalogue,
 * and turns an entry into pixels. An entry is a function from a point of the square to a colour;
 * Draw samples it on a fine grid and averages the results. The noise comes from hashing integer
 * lattice points, with no stored random state, so equal coordinates give equal values whatever the
 * order of drawing. The catalogue is built on the first call and shared from then on.
 */
#include "Images.h"

#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace ImageGen
{
float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

namespace
{
float Hash(int x, int y)
{
    // The coordinates are cast to unsigned so that the multiplications wrap in a defined way,
    // negative ones included. The low 16 bits over 65535 give a value from 0 to 1, both ends
    // included.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}
} // namespace

float ValueNoise(float x, float y)
{
    // floor rather than a plain cast, which rounds towards zero: -0.3 has to fall in cell -1 with
    // a fraction of 0.7, or the pattern would fold at the axes.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // Smoothstep weights have zero slope at the cell borders, so no creases show along the
    // lattice.
    float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    // Bilinear blend of the four corners, multiplied out. With u = v = 1 everything but d cancels.
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}
float Fbm(float x, float y)
{
    // The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so the sum stays just below 1. A
    // scale of 2.03 instead of 2 keeps the octaves' lattices from lining up.
    float sum = 0, amp = 0.5f;
    for (int o = 0; o < 4; ++o)
    {
        sum += amp * ValueNoise(x, y);
        x *= 2.03f, y *= 2.03f, amp *= 0.5f;
    }
    return sum;
}

using namespace Shapes;

const std::vector<ImageSpec>& Catalogue()
{
    static const std::vector<ImageSpec> s_Catalogue = {
        {"Checker", 64,
         [](float x, float y)
         {
             // Adding 1 before scaling gives cell numbers from 0 up, eight to a side, so the
             // remainder is never negative.
             bool odd =
                 (static_cast<int>(std::floor((x + 1) * 4)) + static_cast<int>(std::floor((y + 1) * 4))) % 2;
             float v = odd ? 0.85f : 0.55f;
             return Rgba{v, v, v, 1};
         },
         "test and placeholder surface"},
        {"SoftParticle", 64, [](float x, float y) { return White(1 - Smooth(0.0f, 1.0f, std::hypot(x, y))); },
         "round particle with a soft edge"},
        {"Smoke", 128,
         [](float x, float y)
         {
             float r = std::hypot(x, y);
             float n = Fbm(x * 3 + 10, y * 3 + 5);
             // The noise is added to the radius before the fade, moving the edge in or out by up
             // to about 0.25, which frays the puff.
             float a = (1 - Smooth(0.3f, 1.0f, r + (n - 0.5f) * 0.5f)) * (0.6f + 0.4f * n);
             float v = 0.75f + 0.25f * n;
             return Rgba{v, v, v, Clamp01(a)};
         },
         "smoke puff and dust"},
        {"Spark", 64,
         [](float x, float y)
         {
             float glow = 1 - Smooth(0.0f, 0.9f, std::hypot(x, y));
             // With four points, Star puts its tips on the diagonals, not on the axes.
             float star = Fill(Star(x, y, 4, 0.08f, 0.95f), 0.05f);
             return White(std::max(glow * glow, star));
         },
         "four-pointed spark"},
        {"Ring", 128,
         [](float x, float y)
         {
             float r = std::hypot(x, y);
             return White(Fill(std::abs(r - 0.8f) - 0.08f));
         },
         "ring decal for zones and targets"},
        {"BlobShadow", 64,
         [](float x, float y)
         {
             float r = std::hypot(x, y);
             return Rgba{0, 0, 0, 0.8f * (1 - Smooth(0.2f, 1.0f, r))};
         },
         "soft shadow under a moving object"},
        {"Arrow", 64,
         [](float x, float y)
         {
             float head = std::max(y - 0.9f, std::max(-0.1f - y, std::abs(x) - (0.9f - y) * 0.75f));
             float shaft = Box(x, y + 0.5f, 0.22f, 0.42f);
             return White(Fill(std::min(head, shaft)));
         },
         "direction arrow pointing up"},
        {"Crosshair", 64,
         [](float x, float y)
         {
             float r = std::hypot(x, y);
             float ring = std::abs(r - 0.6f) - 0.06f;
             float bars = std::min(Box(x, y, 0.05f, 0.95f), Box(x, y, 0.95f, 0.05f));
             // Negative only beyond a radius of 0.25, so the max below clears the bars from the
             // centre.
             float gap = 0.25f - r;
             return White(Fill(std::min(ring, std::max(bars, gap))));
         },
         "aiming mark"},
        {"Gear", 64,
         [](float x, float y)
         {
             float r = std::hypot(x, y), angle = std::atan2(y, x);
             float teeth = 0.72f + 0.16f * (std::cos(angle * 8) > 0.2f ? 1.0f : 0.0f);
             float body = r - teeth;
             float hole = 0.28f - r;
             float a = Fill(std::max(body, hole));
             return Rgba{0.95f, 0.78f, 0.25f, a};
         },
         "currency icon"},
        {"Medal", 64,
         [](float x, float y)
         {
             float disc = std::hypot(x, y) - 0.9f;
             float star = Star(x, y, 5, 0.28f, 0.62f);
             float a = Fill(disc);
             float inner = Fill(star);
             // The star changes only the colour; the alpha comes from the disc alone, so the star
             // is no hole.
             return Rgba{0.95f - 0.25f * inner, 0.75f - 0.15f * inner, 0.2f, a};
         },
         "objective medal"},
        {"Lock", 64,
         [](float x, float y)
         {
             float body = Box(x, y + 0.3f, 0.6f, 0.45f) - 0.05f;
             // Only the upper half of the ring is kept. The legs carry it on down from y = 0.2 at
             // the same 0.38 from the middle.
             float shackle = std::max(std::abs(std::hypot(x, y - 0.2f) - 0.38f) - 0.1f, -(y - 0.2f));
             float legs = std::min(Box(x - 0.38f, y, 0.1f, 0.2f), Box(x + 0.38f, y, 0.1f, 0.2f));
             return White(Fill(std::min(body, std::min(shackle, legs))));
         },
         "locked item"},
        {"Noise", 128,
         [](float x, float y)
         {
             float n = Fbm(x * 4 + 3, y * 4 + 7);
             return Rgba{n, n, n, 1};
         },
         "ground detail"},
    };
    static const std::vector<ImageSpec> s_All = []
    {
        // A copy, since the first list is const. The order, base images, then previews, then
        // icons, is the one in which the tool lists and writes them.
        std::vector<ImageSpec> all = s_Catalogue;
        for (ImageSpec& preview : PreviewImages())
            all.push_back(std::move(preview));
        for (ImageSpec& icon : IconImages())
            all.push_back(std::move(icon));
        return all;
    }();
    return s_All;
}

std::vector<uint8_t> Draw(const ImageSpec& desc)
{
    const int n = desc.size, ss = 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(n) * n * 4);
    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px)
        {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx)
                {
                    // Samples sit at the centres of the sub-cells: the first one of a 64-pixel
                    // image is at 0.125 / 64 * 2 - 1 = -0.996. y is flipped, as rows run
                    // downwards.
                    float x = ((px + (sx + 0.5f) / ss) / n) * 2 - 1;
                    float y = 1 - ((py + (sy + 0.5f) / ss) / n) * 2;
                    Rgba c = desc.shade(x, y);
                    // Premultiply while averaging so transparent samples lend no colour.
                    sum[0] += c.r * c.a, sum[1] += c.g * c.a, sum[2] += c.b * c.a, sum[3] += c.a;
                }
            // Alpha averages over all 16 samples, while the colour is divided by the alpha sum. A
            // pixel half covered in white thus becomes 255, 255, 255 with alpha 128, with no dark
            // fringe; a pixel without any alpha becomes black.
            float a = sum[3] / (ss * ss);
            uint8_t* out = pixels.data() + (static_cast<size_t>(py) * n + px) * 4;
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<uint8_t>(std::lround(Clamp01(sum[3] > 0 ? sum[k] / sum[3] : 0) * 255));
            out[3] = static_cast<uint8_t>(std::lround(Clamp01(a) * 255));
        }
    return pixels;
}
} // namespace ImageGen
