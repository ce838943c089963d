#pragma once

namespace Vostrel::Utilities::MobileUtilities
{
// True on a device build (not the desktop build, which stands for the authoring editor).
bool IsOnMobile();
} // namespace Vostrel::Utilities::MobileUtilities
