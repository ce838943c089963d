/*
 * Treats every run outside the editor as mobile, whatever the hardware.
 */
#include "match/utilities/MobileUtilities.h"

#include "core/Platform.h"

namespace Vostrel::Utilities::MobileUtilities
{
bool IsOnMobile()
{
    return !Engine::Platform::RunningInEditor();
}
} // namespace Vostrel::Utilities::MobileUtilities
