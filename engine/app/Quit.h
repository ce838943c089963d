#pragma once

namespace Engine::App
{
// Asks the main loop to end after the current frame.
void RequestQuit();
bool QuitRequested();
// Clears a pending request (tests, or a loop that is started again).
void ClearQuitRequest();
} // namespace Engine::App
