/*
 * Keeps CPU images and render texture descriptions together with the GL names stored in m_Gpu. A
 * name counts only while its generation equals GpuGeneration(); after that glTexture() gives 0 and
 * the name is not queued for deletion. No GL call is made here: names to free go to
 * PendingGpuGarbage().
 */
#include "render/Texture.h"

#include "core/Errors.h"
#include "render/GpuGarbage.h"

#include <algorithm>
#include <stb_image.h>

namespace Engine
{
namespace
{
// Generation 0 marks handles that were never filled in, so it is not live whatever the current
// generation is.
bool Live(uint32_t generation)
{
    return generation != 0 && generation == Render::GpuGeneration();
}
} // namespace

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba) : m_Pixels(std::move(rgba))
{
    // The check reads m_Pixels because rgba has already been moved from. Width is widened to
    // size_t first so the product does not overflow int; a 2x2 image needs 16 bytes.
    if (width <= 0 || height <= 0 || m_Pixels.size() != static_cast<size_t>(width) * height * 4)
        throw ArgumentError("rgba", "[render] a texture needs width x height x 4 bytes");
    m_Width = width;
    m_Height = height;
}

Texture2D::~Texture2D()
{
    if (Live(m_Gpu.generation) && m_Gpu.texture)
        Render::PendingGpuGarbage().textures.push_back(m_Gpu.texture);
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::filesystem::path& file)
{
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand every image to RGBA, so w * h * 4 holds for an RGB file too;
    // channels receives the file's own count.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data)
        throw ContentError(file.string(), "",
                           std::string("cannot read the image: ") + stbi_failure_reason() +
                               "; check the file exists and is a PNG");
    std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    auto texture = std::make_shared<Texture2D>(w, h, std::move(pixels));
    texture->SetName(file.stem().string());
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return std::make_shared<Texture2D>(1, 1, std::vector<uint8_t>{r, g, b, a});
}

void Texture2D::SetPixels(std::vector<uint8_t> rgba)
{
    if (rgba.size() != m_Pixels.size())
        throw ArgumentError("rgba", "[render] SetPixels needs the texture's own size");
    m_Pixels = std::move(rgba);
    // The new number differs from the one recorded in GpuHandles::version at upload, which marks
    // the GL copy as outdated.
    ++m_Version;
}

uint32_t Texture2D::glTexture() const
{
    return Live(m_Gpu.generation) ? m_Gpu.texture : 0;
}

RenderTexture::RenderTexture(RenderTextureFormat format) : m_Format(format)
{
    if (format.width <= 0 || format.height <= 0 || format.width > 8192 || format.height > 8192)
        throw ArgumentError("format", "[render] a render texture must be 1..8192 pixels on each side");
    if (format.depthBits != 0 && format.depthBits != 16 && format.depthBits != 24)
        throw ArgumentError("format", "[render] render texture depth must be 0, 16 or 24 bits");
    // Sample counts are clamped rather than refused: 0 becomes 1 and 32 becomes 16.
    m_Format.samples = std::clamp(format.samples, 1, 16);
    m_Width = format.width;
    m_Height = format.height;
}

RenderTexture::~RenderTexture()
{
    Release();
}

void RenderTexture::Release()
{
    if (Live(m_Gpu.generation))
    {
        auto& garbage = Render::PendingGpuGarbage();
        for (uint32_t t : {m_Gpu.colorTexture})
            if (t)
                garbage.textures.push_back(t);
        for (uint32_t f : {m_Gpu.resolveFramebuffer, m_Gpu.drawFramebuffer})
            if (f)
                garbage.framebuffers.push_back(f);
        for (uint32_t r : {m_Gpu.colorRenderbuffer, m_Gpu.depthRenderbuffer})
            if (r)
                garbage.renderbuffers.push_back(r);
    }
    // Generation goes back to 0, so a second Release queues nothing.
    m_Gpu = {};
}

void RenderTexture::Resize(int width, int height)
{
    if (width == m_Format.width && height == m_Format.height)
        return;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw ArgumentError("width", "[render] a render texture must be 1..8192 pixels on each side");
    // The size is checked before this, so a refused resize leaves the texture and its GL objects
    // as they were.
    Release();
    m_Format.width = m_Width = width;
    m_Format.height = m_Height = height;
}

uint32_t RenderTexture::glTexture() const
{
    return Live(m_Gpu.generation) ? m_Gpu.colorTexture : 0;
}
} // namespace Engine
