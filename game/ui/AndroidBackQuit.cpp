/*
 * Asks the world to quit, but only in a frame in which Escape went down.
 */
#include "ui/AndroidBackQuit.h"

#include "input/Input.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::AndroidBackQuit, "AndroidBackQuit");

namespace Vostrel::UI
{
void AndroidBackQuit::OnBackPressed()
{
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        world().RequestQuit();
}
} // namespace Vostrel::UI
