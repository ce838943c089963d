// The link between devices: silence detection, network ticks and the traffic counters.
#include "NetTestSupport.h"
#include "net/NetworkServer.h"

#include <thread>

using namespace NetTest;

class Link : public NetFixture
{
protected:
    // Steps only `live` (the other device has stopped answering) until `noticed` or the deadline;
    // the seconds it took.
    double SecondsUntilNoticed(Device& live, const std::function<bool()>& noticed, double deadline)
    {
        auto start = std::chrono::steady_clock::now();
        auto elapsed = [&]
        { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        while (!noticed() && elapsed() < deadline)
        {
            live.world().Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return elapsed();
    }
};

TEST_F(Link, APeerThatGoesSilentIsNoticedWithinItsTimeout)
{
    // ENet waits for real time, so this runs on the wall clock.
    struct Case
    {
        const char* what;
        bool guestGoesSilent;
        int timeoutMs; // 0: the default
    };
    const Case cases[] = {
        {"a guest that hangs, default timeout", true, 0},
        {"a host that hangs, shorter setting", false, 600},
    };
    for (const Case& c : cases)
    {
        m_Devices.clear();
        Device& host = AddHost();
        if (c.timeoutMs)
            host.net().SetSilenceTimeoutMs(static_cast<uint32_t>(c.timeoutMs));
        Device& guest = AddClient(true,
                                  [&](Device& d)
                                  {
                                      if (c.timeoutMs)
                                          d.manager().SetSilenceTimeoutMs(c.timeoutMs);
                                  });
        double limit = (c.timeoutMs ? c.timeoutMs : 2000) / 1000.0;
        EXPECT_EQ(host.net().silenceTimeoutMs(), static_cast<uint32_t>(limit * 1000)) << c.what;
        Settle(10);
        double seconds;
        if (c.guestGoesSilent)
        {
            int id = HostPlayerOf(guest)->connectionToClient()->connectionId();
            seconds = SecondsUntilNoticed(
                host, [&] { return host.manager().Called("ServerDisconnect:" + std::to_string(id)); }, 6.0);
            EXPECT_EQ(host.manager().numPlayers(), 1) << c.what;
        }
        else
            seconds = SecondsUntilNoticed(
                guest, [&] { return guest.manager().Called("ClientDisconnect"); }, 6.0);
        // Noticed at the first poll past the timeout; slack for a loaded machine's frames.
        EXPECT_LE(seconds, limit + 0.25) << c.what;
        EXPECT_GE(seconds, limit * 0.5) << c.what << ": not before the peer has been silent a while";
    }
}

TEST_F(Link, EverythingDueForAClientLeavesInOneDatagramPerTick)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* record = HostPlayerOf(a);
    std::vector<TestPlayer*> pickups;
    for (int i = 0; i < 3; ++i)
        pickups.push_back(SpawnOnHost(host, "items/Pickup", "pickup" + std::to_string(i)));
    // Quiet points: the host takes in what the guest sent last, so both ends have seen the same.
    auto quiet = [&]
    {
        Settle(10);
        host.world().Step(1.0f / 60.0f);
        return std::pair{a.net().connectionToServer()->traffic(), record->connectionToClient()->traffic()};
    };
    auto [guestBefore, hostBefore] = quiet();
    uint64_t ticksBefore = host.net().ticks();
    const int frames = 120;
    for (int f = 0; f < frames; ++f)
    {
        {
            // Every frame changes fields, sends an RPC and moves every pickup.
            World::Scope scope(host.world());
            record->SetScore(f);
            record->Say(std::to_string(f));
            for (size_t i = 0; i < pickups.size(); ++i)
                pickups[i]->transform().SetPosition({f * 0.05f, 0, static_cast<float>(i)});
        }
        Step(1);
    }
    auto [guestAfter, hostAfter] = quiet();
    uint64_t ticks = host.net().ticks() - ticksBefore;
    EXPECT_NEAR(static_cast<double>(ticks), (frames + 11) / 60.0 * host.net().tickRate(), 1.5);
    uint64_t sentAtTicks = hostAfter.datagramsSent - hostBefore.datagramsSent;
    EXPECT_LE(sentAtTicks, ticks) << "one datagram a tick, for three frames of changes";
    EXPECT_GE(sentAtTicks, ticks - 4) << "the quiet frames at the end have nothing to send";
    // ENet may add a resend or the answer to a ping now and then.
    uint64_t received = guestAfter.datagramsReceived - guestBefore.datagramsReceived;
    EXPECT_GE(received, sentAtTicks);
    EXPECT_LE(received, ticks + ticks / 2);
    EXPECT_EQ(LocalPlayer(a)->said.size(), static_cast<size_t>(frames))
        << "nothing is lost by waiting for the tick";
    EXPECT_EQ(LocalPlayer(a)->m_Score, frames - 1);

    // Both ends count the same datagrams, and the wire figures add the UDP/IP headers.
    EXPECT_EQ(hostAfter.datagramsReceived - hostBefore.datagramsReceived,
              guestAfter.datagramsSent - guestBefore.datagramsSent);
    EXPECT_EQ(hostAfter.bytesReceived - hostBefore.bytesReceived,
              guestAfter.bytesSent - guestBefore.bytesSent);
    EXPECT_EQ(guestAfter.wireBytesReceived(), guestAfter.bytesReceived + 28 * guestAfter.datagramsReceived);
}

TEST_F(Link, EachDirectionCarriesOneDatagramPerTick)
{
    // ENet acknowledges reliable data at once, in a datagram of its own unless the guest has
    // something queued: the guest's acknowledgements must ride in its tick datagram.
    struct Case
    {
        const char* what;
        bool guestSendsCommands;
        double downPerTick; // the host acknowledges a guest's reliable data as it arrives
    };
    const Case cases[] = {
        {"the host sends reliable data every frame, the guest its pose", false, 1.0},
        {"both send reliable data every frame", true, 2.0},
    };
    for (const Case& c : cases)
    {
        m_Devices.clear();
        Device& host = AddHost();
        Device& guest = AddClient();
        TestPlayer* record = HostPlayerOf(guest);
        TestPlayer* hostPickup = SpawnOnHost(host, "items/Pickup", "host's");
        TestPlayer* owned = SpawnOnHost(host, "items/Pickup", "guest's", record->connectionToClient());
        uint32_t ownedId = owned->identity()->netId();
        ASSERT_TRUE(PumpUntil([&] { return guest.PlayerWithNetId(ownedId) != nullptr; })) << c.what;
        TestPlayer* onGuest = guest.PlayerWithNetId(ownedId);
        // Devices tick out of phase: the guest's ticks fall a frame after the host's.
        guest.world().Step(1.0f / 60.0f);
        auto quiet = [&]
        {
            Settle(10);
            return guest.net().connectionToServer()->traffic();
        };
        Traffic before = quiet();
        uint64_t ticksBefore = guest.net().ticks();
        const int frames = 180;
        for (int f = 0; f < frames; ++f)
        {
            {
                World::Scope scope(host.world());
                record->Say(std::to_string(f));
                hostPickup->transform().SetPosition({f * 0.05f, 0, 0});
            }
            {
                World::Scope scope(guest.world());
                onGuest->transform().SetPosition({0, 0, f * 0.05f});
                if (c.guestSendsCommands)
                    LocalPlayer(guest)->SendSetScore(f);
            }
            Step(1);
        }
        Traffic after = quiet();
        double ticks = static_cast<double>(guest.net().ticks() - ticksBefore);
        // Slack for ENet's pings and an odd resend.
        double up = static_cast<double>(after.datagramsSent - before.datagramsSent);
        double down = static_cast<double>(after.datagramsReceived - before.datagramsReceived);
        EXPECT_LE(up, ticks * 1.1 + 2) << c.what << ": up, in " << ticks << " ticks";
        EXPECT_GE(up, ticks * 0.9) << c.what << ": the guest's pose leaves every tick";
        EXPECT_LE(down, ticks * c.downPerTick * 1.1 + 2) << c.what << ": down, in " << ticks << " ticks";
        EXPECT_EQ(LocalPlayer(guest)->said.size(), static_cast<size_t>(frames)) << c.what;
        if (c.guestSendsCommands)
        {
            EXPECT_EQ(record->m_Score, frames - 1) << c.what;
        }
        EXPECT_NEAR(owned->transform().position().z, (frames - 1) * 0.05f, 0.1f) << c.what;
    }
}
