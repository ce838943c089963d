/*
 * Gives network tests a fixture, devices and a player class whose effects can be read back. A test
 * derives from NetFixture, adds a host and then clients, changes fields or sends commands and RPCs
 * through a TestPlayer, and steps the worlds until the result arrives. Results are read from the
 * player's own lists and flags, from TestManager::calls or from the Journal. The host must be
 * added before a client, because AddClient takes its port from m_Host.
 */
#pragma once
// Several devices in one process: a host world and client worlds, each with its own
// objects and its own NetworkSystem, talking over real ENet sockets on 127.0.0.1.
#include "core/Color.h"
#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkManagerBase.h"
#include "net/NetworkSystem.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace NetTest
{
using namespace Engine;
using namespace Engine::Net;

// What happened on which device, in order.
struct Journal
{
    // Returned by reference, so Add and Clear change the one shared list.
    static std::vector<std::string>& Lines();
    static void Add(const World& world, const std::string& line);
    static std::vector<std::string> For(const World& world); // lines of one device
    static void Clear() { Lines().clear(); }
};

// A networked record with hooked and plain fields, commands and RPCs.
class TestPlayer : public NetworkBehaviourT<TestPlayer>
{
public:
    // m_Name and m_Tank are declared with a hook, the other three fields without. Commands run on
    // the host's copy, RPCs on the clients' copies.
    static void DeclareNetwork(Schema<TestPlayer>& s)
    {
        s.Field("m_Name", &TestPlayer::m_Name, &TestPlayer::OnName)
            .Field("m_Score", &TestPlayer::m_Score)
            .Field("m_Tank", &TestPlayer::m_Tank, &TestPlayer::OnTank)
            .Field("m_Color", &TestPlayer::m_Color)
            .Field("m_Scores", &TestPlayer::m_Scores)
            .Command("CmdSetScore", &TestPlayer::CmdSetScore)
            .Command("CmdSay", &TestPlayer::CmdSay)
            .Rpc("RpcSay", &TestPlayer::RpcSay)
            .Rpc("RpcArrays", &TestPlayer::RpcArrays);
    }
    // Lets content set m_Score, as the Arena scene does.
    static void Reflect(Fields<TestPlayer>& f) { f.Field("m_Score", &TestPlayer::m_Score); }

    std::string m_Name;
    int m_Score = 0;
    // The same value that OnTank refuses.
    int m_Tank = -1;
    Color m_Color;
    std::vector<int> m_Scores;

    // Text of each hook call in order, refused values included.
    std::vector<std::string> hooks;
    std::vector<std::string> said;
    std::function<void()> onSay; // runs inside RpcSay's body
    std::vector<std::string> arrays;
    bool startedAsClient = false;
    bool startedAsServer = false;
    // The role seen by the latest OnName call.
    bool hookSawClient = false;

    // The setters go through SetSyncVar; a plain assignment, as SpawnOnHost makes for m_Name,
    // bypasses it.
    void SetName(const std::string& v) { SetSyncVar(&TestPlayer::m_Name, v); }
    void SetScore(int v) { SetSyncVar(&TestPlayer::m_Score, v); }
    void SetTank(int v) { SetSyncVar(&TestPlayer::m_Tank, v); }
    void SetColor(Color c) { SetSyncVar(&TestPlayer::m_Color, c); }
    void SetScores(std::vector<int> v) { SetSyncVar(&TestPlayer::m_Scores, std::move(v)); }
    void SendSetScore(int v) { SendCommand(&TestPlayer::CmdSetScore, v); }
    // The fixed vector is what CmdSay compares with, so the echo also proves that the second
    // argument arrived intact.
    void SendSay(const std::string& text) { SendCommand(&TestPlayer::CmdSay, text, glm::vec3(1, 2, 3)); }
    void Say(const std::string& text) { SendRpc(&TestPlayer::RpcSay, text, glm::vec3(1, 2, 3)); }
    void SendArrays(std::vector<Color> colours, std::vector<int> scores)
    {
        SendRpc(&TestPlayer::RpcArrays, colours, scores);
    }
    void ClearReady()
    {
        // The guard stands ahead of the assignment, so m_Score turning -100 shows that the body
        // ran past it.
        ENGINE_SERVER_ONLY();
        m_Score = -100;
    }
    void OnEnterGameScene()
    {
        // As in ClearReady, but for the client, with a different mark so the two can't be
        // confused.
        ENGINE_CLIENT_ONLY();
        m_Score = -200;
    }

    // The hook passes the value on to SetSyncVar itself.
    void OnName(const std::string& v)
    {
        hooks.push_back("name:" + v);
        hookSawClient = isClient();
        SetSyncVar(&TestPlayer::m_Name, v);
    }
    void OnTank(int v)
    {
        // Logged before the refusal: after 3 and then -1, hooks holds "tank:3" and "tank:-1", but
        // SetSyncVar is reached only for 3.
        hooks.push_back("tank:" + std::to_string(v));
        if (v == -1)
            return; // refused
        SetSyncVar(&TestPlayer::m_Tank, v);
    }
    // Runs on the host, and SetScore then sends the value on to clients as an ordinary field
    // change.
    void CmdSetScore(int v) { SetScore(v); }
    // Makes a round trip: SendSay("hi") on a client comes back through the RPC as "echo:hi" in
    // said. Any other vector is dropped without an answer.
    void CmdSay(std::string text, glm::vec3 where)
    {
        if (where == glm::vec3(1, 2, 3))
            Say("echo:" + text);
    }
    void RpcSay(std::string text, glm::vec3)
    {
        // Stored before onSay runs, so the callback already finds the text in said.
        said.push_back(text);
        if (onSay)
            onSay();
    }
    void RpcArrays(std::vector<Color> colours, std::vector<int> scores)
    {
        // Sizes first, then the first colour's g and the last score, each left out when its list
        // is empty: no colours and scores 4 and 9 give "0/2:9".
        arrays.push_back(std::to_string(colours.size()) + "/" + std::to_string(scores.size()) +
                         (colours.empty() ? "" : ":" + std::to_string(colours[0].g)) +
                         (scores.empty() ? "" : ":" + std::to_string(scores.back())));
    }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnStartServer() override;
    void OnStartClient() override;
    void OnStartLocalPlayer() override;
    void OnStartAuthority() override;
    void OnNetworkDestroy() override;
};

// A manager that journals every callback and then does the default handling.
class TestManager : public NetworkManagerBase
{
public:
    // Belongs to one manager, so unlike the Journal it needs no tag to tell devices apart.
    std::vector<std::string> calls;
    bool refuseConnections = false;
    bool stopHostOnDisconnect = false;

    void OnServerConnect(NetworkConnection& c) override;
    void OnServerDisconnect(NetworkConnection& c) override;
    void OnServerReady(NetworkConnection& c) override;
    void OnServerAddPlayer(NetworkConnection& c, int16_t id) override;
    void OnServerSceneChanged(const std::string& s) override;
    void OnClientConnect(NetworkConnection& c) override;
    void OnClientDisconnect(NetworkConnection& c) override;
    void OnClientSceneChanged(NetworkConnection& c) override;
    void OnClientNotReady(NetworkConnection& c) override;
    // This and the next four only record their names and don't call the base.
    void OnStartHost() override { calls.push_back("StartHost"); }
    void OnStartServer() override { calls.push_back("StartServer"); }
    void OnStartClient() override { calls.push_back("StartClient"); }
    void OnStopServer() override { calls.push_back("StopServer"); }
    void OnStopClient() override { calls.push_back("StopClient"); }
    void OnMatchCreate(bool ok, const std::string& text, const MatchInfo& info) override;
    void OnMatchJoined(bool ok, const std::string& text, const MatchInfo& info) override;
    void OnDropConnection(bool ok, const std::string& text) override;
    bool Called(const std::string& name) const;
    void SetPlayerTemplateFromContent(const std::string& path);
};

// Writes the shared content: a player template, a networked pickup template and two scenes.
void WriteContent(const Engine::Testing::TempDir& dir);

class Device
{
public:
    Device(const Engine::Testing::TempDir& content, const std::string& name);
    ~Device();
    World& world() { return *m_World; }
    TestManager& manager() { return *m_Manager; }
    // Looked up in the world on each call, so each device reaches its own system.
    NetworkSystem& net() { return m_World->System<NetworkSystem>(); }
    const std::string& name() const { return m_Name; }
    // Objects of a type on this device, in start order.
    template <typename T> std::vector<T*> All() { return m_World->FindObjectsOfType<T>(true); }
    TestPlayer* PlayerWithNetId(uint32_t netId);

private:
    std::string m_Name;
    std::unique_ptr<World> m_World;
    // Owned by the world as a component, so it is valid only as long as m_World is.
    TestManager* m_Manager = nullptr;
};

// Spawns a copy of a template on the host, optionally with client authority for a connection.
TestPlayer* SpawnOnHost(Device& host, const std::string& templatePath, const std::string& name,
                        NetworkConnection* owner = nullptr);

class NetFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Device& AddHost();
    // configure runs on the new device before its client starts.
    Device& AddClient(bool waitForPlayer = true, const std::function<void(Device&)>& configure = {});
    void Step(int frames = 1);
    // Steps every device until pred holds; false after the deadline.
    bool PumpUntil(const std::function<bool()>& pred, double seconds = 5.0);
    // Runs a fixed number of frames and checks nothing, for letting traffic die down; PumpUntil
    // suits waiting for an event.
    void Settle(int frames = 10) { Step(frames); }
    // The host's copy of a client's player.
    TestPlayer* HostPlayerOf(Device& client);
    TestPlayer* LocalPlayer(Device& device);

    // Declared ahead of m_Devices, so the folder outlives the worlds that load from it.
    Engine::Testing::TempDir m_Content;
    // The order of adding is the order of stepping, and TearDown goes through it backwards.
    std::vector<std::unique_ptr<Device>> m_Devices;
    // Points into m_Devices and is needed by AddClient and HostPlayerOf.
    Device* m_Host = nullptr;
};
} // namespace NetTest
