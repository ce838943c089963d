#pragma once
// Textures: images held on the CPU (uploaded on first draw) and render textures
// that cameras draw into. GL names are filled in by the backend; 0 until then.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine
{
class Texture
{
public:
    virtual ~Texture() = default;
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    // The GL texture to sample (a render texture's resolved colour); 0 before the first upload or draw.
    virtual uint32_t glTexture() const = 0;

protected:
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Name;
};

class Texture2D final : public Texture
{
public:
    // RGBA, 8 bits a channel, rows from the top.
    Texture2D(int width, int height, std::vector<uint8_t> rgba);
    ~Texture2D() override;

    // Decodes a PNG; ContentError names the file when it is missing or broken.
    static std::shared_ptr<Texture2D> Load(const std::filesystem::path& file);
    // A 1x1 texture of one colour (bytes).
    static std::shared_ptr<Texture2D> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    const std::vector<uint8_t>& pixels() const { return m_Pixels; }
    void SetPixels(std::vector<uint8_t> rgba); // same size; uploaded again on next draw
    uint32_t version() const { return m_Version; }

    uint32_t glTexture() const override;
    struct GpuHandles
    {
        uint32_t texture = 0;
        uint32_t generation = 0;
        uint32_t version = 0; // of the pixels uploaded
        int baseLevel = 0;    // mip levels skipped by the quality limit
    };
    GpuHandles& gpu() const { return m_Gpu; }

private:
    std::vector<uint8_t> m_Pixels;
    uint32_t m_Version = 1;
    mutable GpuHandles m_Gpu;
};

struct RenderTextureFormat
{
    int width = 512;
    int height = 512;
    int depthBits = 24; // 0, 16 or 24
    int samples = 1;    // 1 = no multisampling
};

class RenderTexture final : public Texture
{
public:
    explicit RenderTexture(RenderTextureFormat format);
    ~RenderTexture() override;

    const RenderTextureFormat& format() const { return m_Format; }
    int depthBits() const { return m_Format.depthBits; }
    int samples() const { return m_Format.samples; }
    // Frees the GL objects; they are made again when a camera next draws into it.
    void Release();
    // Changes the size (and frees the old objects).
    void Resize(int width, int height);

    uint32_t glTexture() const override;
    struct GpuHandles
    {
        uint32_t generation = 0;
        uint32_t colorTexture = 0;       // sampled
        uint32_t resolveFramebuffer = 0; // colorTexture attached
        uint32_t drawFramebuffer = 0;    // multisampled, or the resolve one
        uint32_t colorRenderbuffer = 0;  // multisampled colour
        uint32_t depthRenderbuffer = 0;
    };
    GpuHandles& gpu() const { return m_Gpu; }

private:
    RenderTextureFormat m_Format;
    mutable GpuHandles m_Gpu;
};
} // namespace Engine
