// A flood of ENet handshakes that never finish, as an attacker who read the host's address
// from the match list would send them.
#include "NetTestSupport.h"

#include <enet/enet.h>
#include <thread>

using namespace NetTest;

namespace
{
// An ENet host that sends connect requests and never answers the host's replies.
class HandshakeFlood
{
public:
    HandshakeFlood(uint16_t port, size_t peers)
    {
        ENetAddress local{};
        enet_address_set_host_ip(&local, "127.0.0.1");
        m_Host = enet_host_create(&local, peers, 2, 0, 0);
        enet_address_set_host_ip(&m_Target, "127.0.0.1");
        m_Target.port = port;
    }
    ~HandshakeFlood()
    {
        if (m_Host)
            enet_host_destroy(m_Host);
    }
    bool ok() const { return m_Host != nullptr; }
    void Open(int count)
    {
        for (int i = 0; i < count; ++i)
            enet_host_connect(m_Host, &m_Target, 2, 0);
        enet_host_flush(m_Host); // sends, without ever reading what comes back
        m_Opened += count;
    }
    // Keeps up `perSecond` new handshakes over the wall clock since the flood began.
    void KeepUp(double perSecond, double seconds)
    {
        int due = 500 + static_cast<int>(perSecond * seconds);
        if (due > m_Opened)
            Open(due - m_Opened);
    }

private:
    ENetHost* m_Host = nullptr;
    ENetAddress m_Target{};
    int m_Opened = 0;
};
} // namespace

class HandshakeFloodTest : public NetFixture
{
};

TEST_F(HandshakeFloodTest, ARealGuestJoinsWithinThreeSecondsUnderAFloodOfHalfOpenHandshakes)
{
    Device& host = AddHost();
    HandshakeFlood flood(host.manager().serverPort(), 1200);
    ASSERT_TRUE(flood.ok());
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    flood.Open(500);
    Step(3); // the host takes the burst in
    Device& guest = AddClient(false);
    auto joinStart = std::chrono::steady_clock::now();
    bool joined = false;
    while (!joined && elapsed() < 8.0)
    {
        Step(1);
        flood.KeepUp(6, elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        joined = LocalPlayer(guest) && HostPlayerOf(guest);
    }
    double joinSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - joinStart).count();
    ASSERT_TRUE(joined);
    EXPECT_LE(joinSeconds, 3.0);
    EXPECT_EQ(host.manager().numPlayers(), 2);
    EXPECT_EQ(host.net().connections().size(), 2u) << "no half-open peer reached the game";
}

TEST_F(HandshakeFloodTest, AConnectionThatNeverSaysHelloIsDroppedWithoutReachingTheGame)
{
    Device& host = AddHost();
    // A bare ENet client: it finishes ENet's handshake but speaks no game protocol.
    ENetHost* bare = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(bare, nullptr);
    ENetAddress target{};
    enet_address_set_host_ip(&target, "127.0.0.1");
    target.port = host.manager().serverPort();
    enet_host_connect(bare, &target, 2, 0);
    bool disconnected = false;
    LogCapture log;
    for (int frame = 0; frame < 60 * 4 && !disconnected; ++frame)
    {
        Step(1);
        ENetEvent e;
        while (enet_host_service(bare, &e, 0) > 0)
            disconnected |= e.type == ENET_EVENT_TYPE_DISCONNECT;
        if (frame == 30)
        {
            EXPECT_EQ(host.net().connections().size(), 1u) << "it is not a connection of the game yet";
        }
    }
    enet_host_destroy(bare);
    EXPECT_TRUE(disconnected);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no hello within 2000 ms"));
    for (const std::string& call : host.manager().calls)
        EXPECT_NE(call, "ServerConnect:1") << "the game never heard of it";
}
