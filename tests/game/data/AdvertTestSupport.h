#pragma once
// The advert service as the game's frame loop drives it: answers delivered at the start of a frame.
#include "app/Adverts.h"
#include "scene/World.h"
#include "scene/WorldSystem.h"

namespace Vostrel::Testing
{
class AdvertPolling : public Engine::WorldSystem
{
public:
    int Order() const override { return -100; }
    void OnFrameBegin(Engine::World&) override { Engine::App::Adverts::Poll(); }
};

// A clean service for one test, left clean after it.
class ScopedAdvertService
{
public:
    explicit ScopedAdvertService(Engine::World& world)
    {
        Engine::App::Adverts::Service().Reset();
        world.System<AdvertPolling>();
    }
    ~ScopedAdvertService() { Engine::App::Adverts::Service().Reset(); }
    Engine::App::AdvertService& service() { return Engine::App::Adverts::Service(); }
};
} // namespace Vostrel::Testing
