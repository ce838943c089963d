#pragma once
// An engine service plugged into a World's frame (physics, networking, drawing, ...).
// Each step is optional; systems run in ascending Order() within a step.
#include <string>

namespace Engine
{
class World;

class WorldSystem
{
public:
    virtual ~WorldSystem() = default;
    virtual int Order() const { return 0; }

    virtual void OnFrameBegin(World&) {}       // network receive, async answers
    virtual void OnInput(World&) {}            // poll input devices
    virtual void OnFixedStep(World&, float) {} // after FixedUpdate: simulate, deliver contacts
    virtual void OnLateFrame(World&) {}        // after LateUpdate: network flush
    virtual void OnDraw(World&) {}
    virtual void OnEndOfFrame(World&) {}     // after end-of-frame routines
    virtual void OnSceneUnloading(World&) {} // before the active scene's objects are destroyed
    virtual void OnSceneLoaded(World&, const std::string&) {}
    virtual void OnShutdown(World&) {} // before every object is destroyed at exit
};
} // namespace Engine
