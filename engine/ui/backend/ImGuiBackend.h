#pragma once
// Draws a world's widgets into its window: ImGui's SDL2 platform half (fed from the
// input module's raw event listeners) and its OpenGL3 renderer half, run from the
// renderer's overlay pass so the widgets land in the frame (and its screenshots).
//
//   Render::InstallRenderer(world, options);
//   UI::ImGuiBackend::Install(world); // after the renderer, before the first frame
#include "core/Event.h"
#include "ui/UIBackend.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

struct SDL_Window;
struct ImGuiContext;

namespace Engine
{
class World;
namespace Render
{
class Window;
}
} // namespace Engine

namespace Engine::UI
{
class UISystem;

class ImGuiBackend final : public UIBackend
{
public:
    // Attaches to the world's window; false (logged) when the world has none.
    static bool Install(World& world);
    // For a window made outside the renderer (tools, tests): the caller calls UISystem::DrawFrame.
    static std::unique_ptr<ImGuiBackend> Create(UISystem& ui, SDL_Window* window, void* glContext);

    ~ImGuiBackend() override;
    ImGuiBackend(const ImGuiBackend&) = delete;
    ImGuiBackend& operator=(const ImGuiBackend&) = delete;

    glm::vec2 screenSize() const override;
    void NewFrame() override;
    void Render(ImDrawData* data) override;
    uint64_t TextureId(const Texture& texture) override;
    bool drawsFromRenderer() const override { return m_FromRenderer; }

private:
    ImGuiBackend(UISystem& ui, SDL_Window* window, void* glContext);
    void UploadImageAtlas();

    UISystem& m_Ui;
    SDL_Window* m_Window;
    ImGuiContext* m_Context;
    EventHandle m_EventListener = 0;
    bool m_FromRenderer = false;
    uint32_t m_AtlasVersion = 0; // of the shared image atlas in the font texture
    // Images the renderer never drew, uploaded for widgets (ours to delete).
    struct Upload
    {
        uint32_t texture = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<const Texture*, Upload> m_Uploads;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
} // namespace Engine::UI
