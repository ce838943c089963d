/*
 * Saves and loads images through the stb libraries, with tightly packed four-channel rows both
 * ways. Writing reports failure by return value, while reading throws.
 */
#include "render/ImageFile.h"

#include "core/Errors.h"
#include "core/Log.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace Engine::Render
{
bool WritePng(const std::filesystem::path& file, const Image& image)
{
    // The encoder takes the dimensions as given, so a short buffer would be read past its end.
    // Widening to size_t first keeps the product out of int range limits.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    {
        Log::Error("[render] cannot write '" + file.string() + "': the image is empty or the wrong size");
        return false;
    }
    // Folder errors are dropped here; a missing folder shows up as a failed write below.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4))
    {
        Log::Error("[render] cannot write the PNG '" + file.string() +
                   "'; check the folder exists and is writable");
        return false;
    }
    return true;
}

Image ReadPng(const std::filesystem::path& file)
{
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data)
        throw ContentError(file.string(), "", std::string("cannot read the image: ") + stbi_failure_reason());
    Image image{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
    stbi_image_free(data);
    return image;
}
} // namespace Engine::Render
