#pragma once
// Boots a headless World on a small content folder with a fixed clock.
//
//   class MyTest : public Engine::Testing::WorldFixture {};
//   TEST_F(MyTest, Works) { WriteScene("Arena", R"({"objects": [...]})"); Load("Arena"); RunFrames(3); }
#include "TempDir.h"
#include "scene/World.h"

#include <gtest/gtest.h>
#include <memory>

namespace Engine::Testing
{
class WorldFixture : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        m_World = std::make_unique<World>(WorldOptions{m_Content.path(), true});
        m_Scope = std::make_unique<World::Scope>(*m_World);
    }
    void TearDown() override
    {
        m_Scope.reset();
        m_World.reset();
    }

    World& world() { return *m_World; }
    const TempDir& content() const { return m_Content; }

    // Content files are written into the fixture's own folder.
    void WriteScene(const std::string& name, const std::string& json)
    {
        m_Content.Write("scenes/" + name + ".json", json);
    }
    void WriteTemplate(const std::string& path, const std::string& json)
    {
        m_Content.Write("templates/" + path + ".json", json);
    }
    void WriteAsset(const std::string& path, const std::string& json)
    {
        m_Content.Write("assets/" + path + ".json", json);
    }
    void WriteFile(const std::string& relative, const std::string& text) { m_Content.Write(relative, text); }

    void Load(const std::string& scene) { m_World->LoadSceneNow(scene); }
    void RunFrames(int frames, float dt = kFrame) { m_World->RunFrames(frames, dt); }
    void RunFor(float seconds, float dt = kFrame) { m_World->RunFor(seconds, dt); }

private:
    TempDir m_Content;
    std::unique_ptr<World> m_World;
    std::unique_ptr<World::Scope> m_Scope;
};
} // namespace Engine::Testing
