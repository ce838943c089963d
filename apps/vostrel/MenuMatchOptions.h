#pragma once
// --bot, --events and --kill-limit for the matches played from the menus (no --host or --join):
// the own tank drives itself, the match events go to a file with the final table at the end,
// and the matches this device hosts end at the given limit. For scripted play and tests.
#include "Arguments.h"
#include "core/Event.h"
#include "scene/WorldSystem.h"

class MenuMatchOptions : public Engine::WorldSystem
{
public:
    // Opens the event log; throws std::runtime_error naming the file.
    explicit MenuMatchOptions(const NetPlayArguments& net);
    ~MenuMatchOptions() override;
    MenuMatchOptions(const MenuMatchOptions&) = delete;
    MenuMatchOptions& operator=(const MenuMatchOptions&) = delete;

    void OnSceneLoaded(Engine::World& world, const std::string& scene) override;
    void OnEndOfFrame(Engine::World& world) override;

private:
    NetPlayArguments m_Net;
    Engine::EventHandle m_EventHandle = 0;
    bool m_NoBot = false;
    bool m_GameEnded = false;
    double m_ResultsAt = 0;
};
