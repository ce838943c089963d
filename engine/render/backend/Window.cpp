/*
 * Opens an SDL window with an OpenGL 3.3 core context and wraps the calls that need either one.
 * Creation runs in stages, and a failure at any of them logs a warning and returns null, while the
 * destructor releases whatever the earlier stages had made. Size changes arrive as SDL events
 * through sdlEvent and leave through resized, measured in pixels.
 */
#include "render/backend/Window.h"

#include "core/Log.h"

#include <epoxy/gl.h>

namespace Engine::Render
{
std::unique_ptr<Window> Window::Create(const WindowOptions& options)
{
    std::unique_ptr<Window> window(new Window());
    // Video is started only if nobody else has done so, and m_OwnsVideo makes the destructor stop
    // only what was started here.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            Log::Warning(std::string("[render] no display: ") + SDL_GetError() + "; running headless");
            return nullptr;
        }
        window->m_OwnsVideo = true;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window->m_Window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (!window->m_Window)
    {
        Log::Warning(std::string("[render] cannot open a window: ") + SDL_GetError() + "; running headless");
        return nullptr;
    }
    window->m_Context = SDL_GL_CreateContext(window->m_Window);
    if (!window->m_Context)
    {
        Log::Warning(std::string("[render] no OpenGL 3.3 core context: ") + SDL_GetError() +
                     "; running headless (try SDL_VIDEODRIVER=offscreen or xvfb-run)");
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->m_Window, window->m_Context);
    // epoxy encodes the version as ten times major plus minor, so 3.3 is 33 and 3.2, at 32, is
    // turned away. The query needs a current context.
    if (epoxy_gl_version() < 33)
    {
        Log::Warning("[render] the GL driver offers version " + std::to_string(epoxy_gl_version()) +
                     ", 3.3 is needed; running headless");
        return nullptr;
    }
    window->SetVsync(options.vsync);
    Log::Debug("[render] window " + std::to_string(options.width) + "x" + std::to_string(options.height) +
               " on " + window->rendererName());
    // The handler keeps a plain pointer because the Window stays at the same address when its
    // unique_ptr moves to the caller.
    Window* raw = window.get();
    window->m_ResizeHandler = window->sdlEvent.Add(
        [raw](const SDL_Event& e)
        {
            // Events for other windows are filtered out by ID. The drawable size is passed on
            // instead of the event's own, which can be smaller on a high-DPI display.
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                e.window.windowID == SDL_GetWindowID(raw->m_Window))
                raw->resized(raw->drawableSize());
        });
    return window;
}

Window::~Window()
{
    // Teardown reverses creation: context, window, then video. The checks let a partly built
    // window pass through.
    if (m_Context)
        SDL_GL_DeleteContext(m_Context);
    if (m_Window)
        SDL_DestroyWindow(m_Window);
    if (m_OwnsVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::size() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    return {w, h};
}

bool Window::SetVsync(bool enabled)
{
    // A refused interval leaves m_Vsync at its last accepted value.
    if (SDL_GL_SetSwapInterval(enabled ? 1 : 0) != 0)
    {
        Log::Debug(std::string("[render] swap interval not changed: ") + SDL_GetError());
        return false;
    }
    m_Vsync = enabled;
    return true;
}

void Window::SetTitle(const std::string& title)
{
    SDL_SetWindowTitle(m_Window, title.c_str());
}
void Window::MakeCurrent()
{
    SDL_GL_MakeCurrent(m_Window, m_Context);
}
void Window::SwapBuffers()
{
    SDL_GL_SwapWindow(m_Window);
}

std::string Window::rendererName() const
{
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "unknown GL";
}

int Window::graphicsMemoryMB() const
{
    // Dedicated memory where the driver tells it (NVIDIA, AMD); 0 for drivers that share system memory.
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
    {
        GLint kilobytes = 0;
        glGetIntegerv(0x9047 /* GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX */, &kilobytes);
        // The driver answers in kilobytes, so 8388608 becomes 8192 MB.
        return kilobytes / 1024;
    }
    if (epoxy_has_gl_extension("GL_ATI_meminfo"))
    {
        // This query writes four integers, so the array must hold four. The first is the free
        // memory in kilobytes, so the result can vary between calls.
        GLint info[4] = {0, 0, 0, 0};
        glGetIntegerv(0x87FC /* GL_TEXTURE_FREE_MEMORY_ATI */, info);
        return info[0] / 1024;
    }
    return 0;
}
} // namespace Engine::Render
