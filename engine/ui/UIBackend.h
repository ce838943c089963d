#pragma once
// Where a world's UI frame goes when there is a window: the platform and renderer
// halves of ImGui (see backend/ImGuiBackend.h for SDL + OpenGL). Without one the UI
// still lays out, takes injected pointers and builds its draw data.
#include <cstdint>
#include <glm/vec2.hpp>

struct ImDrawData;

namespace Engine
{
class Texture;
}

namespace Engine::UI
{
class UIBackend
{
public:
    virtual ~UIBackend() = default;
    // Drawable size in pixels.
    virtual glm::vec2 screenSize() const = 0;
    // Before ImGui::NewFrame: display size, time, mouse and keys into ImGui's io.
    virtual void NewFrame() = 0;
    virtual void Render(ImDrawData* data) = 0;
    // The GL name to draw a texture with (uploading an image the renderer has not drawn yet).
    virtual uint64_t TextureId(const Texture& texture) = 0;
    // True when the backend calls UISystem::DrawFrame itself from the renderer's overlay pass.
    virtual bool drawsFromRenderer() const { return false; }
};
} // namespace Engine::UI
