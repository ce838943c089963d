#pragma once
// The game's own menu scene in a headless world with a fixed clock and a private data folder,
// with helpers to press widgets as a player would (through the event system).
#include "app/DataDirectory.h"
#include "game/support/Briefing.h"
#include "input/InputSystem.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "support/TempDir.h"
#include "ui/UIScript.h"
#include "ui/UISystem.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace VostrelTest
{
class MenuWorld
{
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit MenuWorld(std::filesystem::path dataDirectory = {})
    {
        Engine::App::SetDataDirectory(dataDirectory.empty() ? m_Data.path() : dataDirectory);
        const char* content = std::getenv("VOSTREL_CONTENT_DIR");
        if (!content || !*content)
            throw std::runtime_error("VOSTREL_CONTENT_DIR is not set; run the test through ctest");
        m_World = std::make_unique<Engine::World>(Engine::WorldOptions{content, true});
        m_Scope = std::make_unique<Engine::World::Scope>(*m_World);
    }
    ~MenuWorld()
    {
        m_World->Shutdown();
        m_Scope.reset();
        m_World.reset();
        Engine::App::SetDataDirectory({});
    }

    Engine::World& world() { return *m_World; }
    void Load(const std::string& scene = "LobbyScene") { m_World->LoadSceneNow(scene); }
    void RunFrames(int frames) { m_World->RunFrames(frames, kFrame); }
    void RunFor(float seconds) { m_World->RunFor(seconds, kFrame); }
    void SetScreen(int width, int height)
    {
        Engine::UI::UISystem::Of(*m_World).SetScreenSize({width, height});
        m_World->System<Engine::InputSystem>().InjectScreen(width, height, 0);
    }
    // Runs script lines to their end (false, with the failure recorded, when a step fails).
    bool Play(const std::string& lines, float seconds = 30)
    {
        auto& script = m_World->System<Vostrel::UI::UIScript>();
        script.SetSteps(Vostrel::UI::UIScript::Parse(lines, "test"), "test");
        for (float t = 0; t < seconds && !script.finished(); t += kFrame)
            RunFrames(1);
        if (script.failed())
            ADD_FAILURE() << script.failure();
        return script.finished() && !script.failed();
    }
    bool PressBriefingStart() { return Play(PRESS_BRIEFING_START); }
    bool Active(const std::string& path) { return m_World->Find(path) != nullptr; }
    const std::filesystem::path& dataDirectory() const { return m_Data.path(); }

private:
    Engine::Testing::TempDir m_Data;
    std::unique_ptr<Engine::World> m_World;
    std::unique_ptr<Engine::World::Scope> m_Scope;
};
} // namespace VostrelTest
