#pragma once
// PNG files for screenshots and tests: RGBA, 8 bits a channel, rows from the top.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Render
{
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // Pixel (x, y) counted from the top-left corner.
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Creates missing parent folders. False, with a logged reason naming the file, on failure.
bool WritePng(const std::filesystem::path& file, const Image& image);
// ContentError names the file when it is missing or not an image.
Image ReadPng(const std::filesystem::path& file);
} // namespace Engine::Render
