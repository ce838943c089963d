#pragma once
// What kind of device the program runs on.
namespace Engine::Platform
{
// The desktop build stands where the authoring editor stood: true unless the program runs as a
// mobile (touch) build or was started with --mobile.
bool RunningInEditor();
bool IsMobile();
// Set once at start-up by the app's argument parser (--mobile) or the touch-device probe.
void SetMobile(bool mobile);
} // namespace Engine::Platform
