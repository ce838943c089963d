#pragma once
// A headless host (server plus its local client, one process) on the game's real content,
// with the fixed clock, a flat ground and the explosion manager spawned over the network.
#include "explosions/ExplosionManager.h"
#include "net/NetworkManagerBase.h"
#include "net/NetworkServer.h"
#include "physics/BoxCollider.h"
#include "scene/Content.h"
#include "scene/Layers.h"
#include "scene/World.h"

#include <gtest/gtest.h>
#include <memory>

namespace Vostrel::Testing
{
class HostWorld : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        m_World = std::make_unique<Engine::World>(Engine::WorldOptions{Engine::Content::DefaultRoot(), true});
        m_Scope = std::make_unique<Engine::World::Scope>(*m_World);
    }
    void TearDown() override
    {
        m_World->Shutdown();
        m_Scope.reset();
        m_World.reset();
    }

    Engine::World& world() { return *m_World; }
    void RunFrames(int frames, float dt = kFrame) { m_World->RunFrames(frames, dt); }
    void RunFor(float seconds, float dt = kFrame) { m_World->RunFor(seconds, dt); }

    // Server and local client on a free port of 127.0.0.1.
    Engine::Net::NetworkManagerBase& StartHost()
    {
        // Players are the tests' business, not the connection's.
        struct Manager : Engine::Net::NetworkManagerBase
        {
            Manager() { m_AutoCreatePlayer = false; }
        };
        auto& go = m_World->CreateGameObject("NetworkManager");
        auto* manager = go.AddComponent<Manager>();
        manager->SetNetworkPort(0);
        manager->SetServerBindAddress("127.0.0.1");
        EXPECT_TRUE(manager->StartHost());
        RunFrames(2);
        return *manager;
    }

    Explosions::ExplosionManager& SpawnExplosionManager()
    {
        auto& go = m_World->InstantiateTemplate("explosions/ExplosionManager");
        EXPECT_TRUE(Engine::Net::NetworkServer::Spawn(go));
        RunFrames(1);
        return *go.GetComponent<Explosions::ExplosionManager>();
    }

    // A slab on the "Ground" layer whose top is at height 0.
    Engine::GameObject& AddGround(float size = 60.0f)
    {
        auto& ground = m_World->CreateGameObject("Ground");
        ground.SetLayer(Engine::Layers::NameToLayer("Ground"));
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<Engine::BoxCollider>()->SetSize({size, 1, size});
        return ground;
    }

private:
    std::unique_ptr<Engine::World> m_World;
    std::unique_ptr<Engine::World::Scope> m_Scope;
};
} // namespace Vostrel::Testing
