/*
 * Keeps one process-wide atomic flag that threads can raise, poll and lower; polling leaves it
 * set.
 */
#include "app/Quit.h"

#include <atomic>

namespace Engine::App
{
namespace
{
std::atomic<bool> s_QuitRequested{false};
}

void RequestQuit()
{
    s_QuitRequested.store(true);
}
bool QuitRequested()
{
    return s_QuitRequested.load();
}
void ClearQuitRequest()
{
    s_QuitRequested.store(false);
}
} // namespace Engine::App
