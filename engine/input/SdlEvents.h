#pragma once
// Engine-internal: raw SDL events for other engine modules (the UI feeds them to Dear
// ImGui, the renderer may watch window events). Game code never includes this.
//
// InputSystem is the only caller of SDL_PollEvent: it pumps once per frame in the input
// step of the world with a window and passes every event to these listeners before
// reading it itself. Includers link SDL2::SDL2 and include <SDL.h> for the event fields.
#include "core/Event.h"

#include <functional>

union SDL_Event;
struct SDL_Window;

namespace Engine::SdlEvents
{
using Listener = std::function<void(const SDL_Event&)>;

// Called from the input step, in order of adding. Returns a handle for RemoveListener.
EventHandle AddListener(Listener listener);
void RemoveListener(EventHandle handle);

// The window whose size is the screen size and whose coordinates mouse and touches
// use. Without it, the current GL context's window is used when there is one.
void AttachWindow(SDL_Window* window);
SDL_Window* attachedWindow();

// Hints input relies on (touches never become mouse events); call before SDL_Init.
void ConfigureHints();

// Used by InputSystem.
void Dispatch(const SDL_Event& event);
} // namespace Engine::SdlEvents
