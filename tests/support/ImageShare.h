#pragma once
// Screenshot checks: the share of a box's pixels that pass a colour test.
#include "render/ImageFile.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace Engine::Testing
{
// Share of the pixels in the box [x0, x1) x [y0, y1) (from the top-left of the frame) that pass
// the test; pixels outside the image are left out.
inline float Share(const Engine::Render::Image& image, int x0, int y0, int x1, int y1,
                   const std::function<bool(const uint8_t*)>& test)
{
    int hits = 0, all = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x, ++all)
            hits += test(image.At(x, y)) ? 1 : 0;
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0;
}
} // namespace Engine::Testing
