#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (functions through libepoxy).
// Input owns SDL's event pump; it forwards each event through DispatchEvent so the
// window (resizes) and the widget backend (ImGui) see them too.
#include "core/Event.h"

#include <SDL2/SDL.h>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

namespace Engine::Render
{
struct WindowOptions
{
    std::string title; // the application gives it (Runtime::Options::title)
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    bool hidden = false; // tests and benchmarks draw without showing the window
};

class Window
{
public:
    // A window and its GL context; null (with a logged reason) when there is no display or no GL 3.3.
    static std::unique_ptr<Window> Create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* NativeWindow() const { return m_Window; }
    SDL_GLContext NativeContext() const { return m_Context; }

    glm::ivec2 size() const;         // in screen coordinates
    glm::ivec2 drawableSize() const; // in pixels
    bool vsync() const { return m_Vsync; }
    // False when the driver refuses (the setting is left as it was).
    bool SetVsync(bool enabled);
    void SetTitle(const std::string& title);
    void MakeCurrent();
    void SwapBuffers();

    // Every SDL event the input pump reads (raise it from there).
    void DispatchEvent(const SDL_Event& event) { sdlEvent(event); }
    Event<const SDL_Event&> sdlEvent;
    // Raised when the drawable size changes (pixels).
    Event<glm::ivec2> resized;

    // The GL renderer string (e.g. "llvmpipe ...").
    std::string rendererName() const;
    // Graphics memory the driver reports, in megabytes; 0 when it does not say.
    int graphicsMemoryMB() const;

private:
    Window() = default;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    bool m_Vsync = false;
    bool m_OwnsVideo = false;
    EventHandle m_ResizeHandler = 0;
};
} // namespace Engine::Render
