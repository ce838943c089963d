/*
 * Keeps one process-wide flag, preset by the build target and changed by SetMobile, and answers
 * both queries from it.
 */
#include "core/Platform.h"

#include <atomic>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace Engine::Platform
{
namespace
{
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
constexpr bool kMobileBuild = true;
#else
constexpr bool kMobileBuild = false;
#endif

// Atomic so threads may read while SetMobile writes; relaxed order is enough because the flag
// publishes no other data.
std::atomic<bool> s_Mobile{kMobileBuild};
} // namespace

bool IsMobile()
{
    return s_Mobile.load(std::memory_order_relaxed);
}

bool RunningInEditor()
{
    return !IsMobile();
}

void SetMobile(bool mobile)
{
    s_Mobile.store(mobile, std::memory_order_relaxed);
}
} // namespace Engine::Platform
