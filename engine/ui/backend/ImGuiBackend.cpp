#include "ui/backend/ImGuiBackend.h"

#include "core/Log.h"
#include "input/SdlEvents.h"
#include "render/RenderSystem.h"
#include "render/Texture.h"
#include "render/backend/InstallRenderer.h"
#include "render/backend/Window.h"
#include "scene/World.h"
#include "ui/UIImageAtlas.h"
#include "ui/UISystem.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

namespace Engine::UI
{
ImGuiBackend::ImGuiBackend(UISystem& ui, SDL_Window* window, void* glContext)
    : m_Ui(ui), m_Window(window), m_Context(ui.MakeContextCurrent())
{
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // ImGui hears every SDL event the input module pumps (keys and text for focused fields).
    m_EventListener = SdlEvents::AddListener(
        [this](const SDL_Event& e)
        {
            ImGuiContext* previous = ImGui::GetCurrentContext();
            ImGui::SetCurrentContext(m_Context);
            ImGui_ImplSDL2_ProcessEvent(&e);
            ImGui::SetCurrentContext(previous);
        });
}

ImGuiBackend::~ImGuiBackend()
{
    SdlEvents::RemoveListener(m_EventListener);
    *m_Alive = false;
    for (auto& [texture, upload] : m_Uploads)
        glDeleteTextures(1, &upload.texture);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_Context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::SetCurrentContext(previous);
}

std::unique_ptr<ImGuiBackend> ImGuiBackend::Create(UISystem& ui, SDL_Window* window, void* glContext)
{
    return std::unique_ptr<ImGuiBackend>(new ImGuiBackend(ui, window, glContext));
}

bool ImGuiBackend::Install(World& world)
{
    Render::Window* window = Render::FindWindow(world);
    if (!window)
    {
        Log::Warning("[ui] no window on this world; widgets stay headless");
        return false;
    }
    UISystem& ui = UISystem::Of(world);
    window->MakeCurrent();
    auto backend = Create(ui, window->NativeWindow(), window->NativeContext());
    backend->m_FromRenderer = true;
    // Widgets go into the renderer's frame after its cameras, before it is presented;
    // camera-plane canvases inside the window camera's pass, among its particles.
    Render::RenderSystem& render = Render::RenderSystem::Of(world);
    render.overlayDraw.Add(
        [&ui, alive = backend->m_Alive]
        {
            if (*alive)
                ui.DrawFrame();
        });
    render.cameraPlaneLayer.distance = [&ui, alive = backend->m_Alive]
    { return *alive ? ui.cameraPlaneDistance() : std::nullopt; };
    render.cameraPlaneLayer.draw = [&ui, alive = backend->m_Alive](float scale)
    {
        if (*alive)
            ui.DrawLayer(UISystem::Layer::Scene, scale);
    };
    ui.SetBackend(std::move(backend));
    return true;
}

glm::vec2 ImGuiBackend::screenSize() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void ImGuiBackend::NewFrame()
{
    ImGui_ImplOpenGL3_NewFrame();
    // ImGui only draws our widgets and hears keys and text for focused fields (from the events
    // above); the pointer reaches widgets through the input module. So the SDL half's per-frame
    // window, mouse, cursor and pad queries are left out (SDL itself captures a held mouse).
    // Widgets are laid out in drawable pixels; draw 1:1 whatever the window's point size.
    const glm::vec2 size = screenSize();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(size.x, size.y);
    io.DisplayFramebufferScale = ImVec2(1, 1);
}

void ImGuiBackend::Render(ImDrawData* data)
{
    UploadImageAtlas();
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

// Images packed since the last frame reach the font texture ImGui uploaded.
void ImGuiBackend::UploadImageAtlas()
{
    const UIImageAtlas& atlas = UIImageAtlas::Shared();
    const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
    if (atlas.version() == m_AtlasVersion || !texture)
        return;
    const UIFonts::ImageArea& area = atlas.area();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, area.textureWidth);
    glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    area.pixels + (static_cast<size_t>(area.y) * area.textureWidth + area.x) * 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    m_AtlasVersion = atlas.version();
}

uint64_t ImGuiBackend::TextureId(const Texture& texture)
{
    if (uint32_t id = texture.glTexture())
        return id;
    const auto* image = dynamic_cast<const Texture2D*>(&texture);
    if (!image || image->width() <= 0 || image->height() <= 0)
        return 0;
    Upload& upload = m_Uploads[&texture];
    if (upload.texture && upload.version == image->version() && upload.width == image->width() &&
        upload.height == image->height())
        return upload.texture;
    if (!upload.texture)
        glGenTextures(1, &upload.texture);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, upload.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    upload.version = image->version();
    upload.width = image->width();
    upload.height = image->height();
    return upload.texture;
}
} // namespace Engine::UI
