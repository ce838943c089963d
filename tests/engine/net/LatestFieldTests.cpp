// Latest-wins fields: values that ride in an object's poses rather than in reliable updates.
#include "NetTestSupport.h"
#include "net/NetMessages.h"
#include "net/NetworkServer.h"
#include "net/NetworkTransform.h"
#include "net/PoseStream.h"
#include "scene/ComponentRegistry.h"

#include "core/Log.h"

#include <cmath>
#include <limits>

using namespace NetTest;

namespace
{
// A turret whose heading (hooked) and aim are latest-wins; its label is an ordinary field.
class TestTurret : public NetworkBehaviourT<TestTurret>
{
public:
    // Unreliable and Angle apply to the field declared just before them. The order of the fields
    // matters too: the tests below write and measure the latest-wins values as heading, aim and
    // yaw. The label has no mark and stays reliable.
    static void DeclareNetwork(Schema<TestTurret>& s)
    {
        s.Field("m_Label", &TestTurret::m_Label)
            .Field("m_Heading", &TestTurret::m_Heading, &TestTurret::OnHeading)
            .Unreliable()
            .Field("m_Aim", &TestTurret::m_Aim)
            .Unreliable()
            .Field("m_Yaw", &TestTurret::m_Yaw)
            .Unreliable()
            .Angle();
    }
    std::string m_Label;
    float m_Heading = 0;
    glm::vec3 m_Aim{0.0f};
    float m_Yaw = 0;
    std::vector<float> hooked;

    void SetHeading(float v) { SetSyncVar(&TestTurret::m_Heading, v); }
    void SetAim(glm::vec3 v) { SetSyncVar(&TestTurret::m_Aim, v); }
    void SetLabel(const std::string& v) { SetSyncVar(&TestTurret::m_Label, v); }
    void SetYaw(float v) { SetSyncVar(&TestTurret::m_Yaw, v); }
    // Records the value before storing it, so a test can check both how often the hook ran and
    // what the field ended up as.
    void OnHeading(float v)
    {
        hooked.push_back(v);
        SetSyncVar(&TestTurret::m_Heading, v);
    }
};
} // namespace
ENGINE_REGISTER_COMPONENT(TestTurret, "TestTurret");

namespace
{
class LatestFields : public NetFixture
{
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        // The two templates differ in the NetworkTransform. The turret has one and so sends poses
        // that its latest-wins fields can ride in; the bunker has none.
        m_Content.Write(
            "templates/items/Turret.json",
            R"({"name": "Turret", "components": [{"type": "NetworkIdentity"}, {"type": "TestPlayer"},
                            {"type": "TestTurret"},
                            {"type": "NetworkTransform", "m_SendRate": 20, "m_InterpolationDelay": 0.05}]})");
        m_Content.Write(
            "templates/items/Bunker.json",
            R"({"name": "Bunker", "components": [{"type": "NetworkIdentity"}, {"type": "TestPlayer"},
                            {"type": "TestTurret"}]})");
    }
    // Returns null while the device does not have the object yet, which lets the waits below use
    // it as their condition.
    static TestTurret* TurretOf(Device& device, uint32_t netId)
    {
        NetworkIdentity* identity = device.net().FindLocalObject(netId);
        return identity ? identity->GetComponent<TestTurret>() : nullptr;
    }
    // Turns the turret a little every frame, standing still, and returns the last heading.
    float Turn(Device& device, TestTurret& turret, int frames)
    {
        // The heading climbs by one each frame from 10, so 40 frames end at 49 with an aim x of
        // 39. Steadily rising values let the test see reordered or repeated hook calls.
        float heading = 0;
        for (int f = 0; f < frames; ++f)
        {
            {
                World::Scope scope(device.world());
                heading = 10.0f + static_cast<float>(f);
                turret.SetHeading(heading);
                turret.SetAim({static_cast<float>(f), 0, 1});
            }
            Step(1);
        }
        return heading;
    }
};

TEST_F(LatestFields, ReachEveryOtherDeviceInPosesWithTheirHooksFromWhoeverSimulatesTheObject)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    struct Case
    {
        const char* what;
        bool ownedByA;
    };
    for (const Case c : {Case{"the host simulates it", false}, Case{"guest a simulates it", true}})
    {
        SCOPED_TRACE(c.what);
        // Ownership decides who simulates the object: with a's connection guest a drives it, and
        // with null the host does.
        NetworkConnection* owner = c.ownedByA ? HostPlayerOf(a)->connectionToClient() : nullptr;
        TestPlayer* spawned = SpawnOnHost(host, "items/Turret", "turret", owner);
        const uint32_t id = spawned->netId();
        ASSERT_TRUE(PumpUntil([&] { return TurretOf(a, id) && TurretOf(b, id); }));
        Device& driver = c.ownedByA ? a : host;
        TestTurret* source = TurretOf(driver, id);
        // Read once the spawn has arrived, so that the spawn's own traffic does not count. From
        // here on, any reliable update applied on b shows up as a difference.
        const uint64_t updatesOnB = b.net().stats().updatesApplied;

        const float last = Turn(driver, *source, 40);
        Settle(10);
        for (Device* device : {&host, &a, &b})
        {
            TestTurret* turret = TurretOf(*device, id);
            // Exact equality is right here, because heading and aim travel as full floats and are
            // not rounded as angles are.
            EXPECT_EQ(turret->m_Heading, last) << device->name();
            EXPECT_EQ(turret->m_Aim, glm::vec3(39, 0, 1)) << device->name();
        }
        // Receivers' hooks saw the changes in order, each once.
        for (Device* device : {&host, &b})
        {
            // The driver sets its values itself, so its hook says nothing about receiving. That
            // leaves b alone when the host drives, and the host and b when a does.
            if (device == &driver)
                continue;
            const std::vector<float>& seen = TurretOf(*device, id)->hooked;
            ASSERT_FALSE(seen.empty()) << device->name();
            // Sorted order still allows equal neighbours, and the adjacent_find check rules those
            // out. Together they demand strictly rising values: nothing out of order and nothing
            // twice.
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << device->name();
            EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << device->name();
            EXPECT_EQ(seen.back(), last) << device->name();
            // At 60 frames a second, 40 frames last about 0.67 s, which at 20 poses a second makes
            // some 13 poses. Eight leaves slack for timing.
            EXPECT_GE(seen.size(), 8u) << device->name() << ": a change at (almost) every pose";
        }
        EXPECT_EQ(b.net().stats().updatesApplied, updatesOnB) << "no reliable update carried them";

        // An ordinary field of the same component still goes reliably.
        {
            World::Scope scope(host.world());
            TurretOf(host, id)->SetLabel("north");
        }
        ASSERT_TRUE(PumpUntil([&] { return TurretOf(b, id)->m_Label == "north"; }));
        // Exactly one more update also proves that the counter does move for reliable fields,
        // which gives the unchanged count above its meaning.
        EXPECT_EQ(b.net().stats().updatesApplied, updatesOnB + 1);
    }
}

TEST_F(LatestFields, AStaleLocalCopyIsMendedByTheNextPoseAndWithoutPosesTheyGoReliably)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* turret = SpawnOnHost(host, "items/Turret", "turret");
    TestPlayer* bunker = SpawnOnHost(host, "items/Bunker", "bunker");
    const uint32_t turretId = turret->netId(), bunkerId = bunker->netId();
    {
        World::Scope scope(host.world());
        turret->GetComponent<TestTurret>()->SetHeading(30);
        bunker->GetComponent<TestTurret>()->SetHeading(60);
    }
    ASSERT_TRUE(PumpUntil([&] { return TurretOf(a, bunkerId) && TurretOf(a, bunkerId)->m_Heading == 60; }))
        << "an object without poses sends them as any other field";
    ASSERT_TRUE(PumpUntil([&] { return TurretOf(a, turretId) && TurretOf(a, turretId)->m_Heading == 30; }));

    // As if a pose was lost: the guest's copy is off, and the host has nothing new to say.
    {
        World::Scope scope(a.world());
        // Assigned directly and not through SetHeading, so the copy goes wrong without the network
        // layer being told of a change.
        TurretOf(a, turretId)->m_Heading = -5;
    }
    EXPECT_TRUE(PumpUntil([&] { return TurretOf(a, turretId)->m_Heading == 30; }, 2.0))
        << "the still object's refresh brings the latest value back";
}

TEST_F(LatestFields, AnglesTravelAsSixteenBitsOfATurnAndArriveInOneTurn)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* spawned = SpawnOnHost(host, "items/Turret", "turret");
    const uint32_t id = spawned->netId();
    ASSERT_TRUE(PumpUntil([&] { return TurretOf(a, id) != nullptr; }));
    // With sixteen bits to a turn, a step is 360 / 65536, about 0.0055 degrees. Rounding to the
    // nearest step is off by at most half of that, hence the tolerance below.
    const float step = AngleForm::STEP_DEGREES;
    struct Case
    {
        float sent;
        float arrives;
    };
    // Angles are brought into one turn: -90 + 360 = 270 and 725.5 - 720 = 5.5. The value 359.999
    // is 0.001 short of a full turn, less than half a step, so it rounds up to the turn and
    // arrives as 0.
    for (const Case c : {Case{-90, 270}, Case{725.5f, 5.5f}, Case{359.999f, 0}, Case{123.456f, 123.456f}})
    {
        {
            World::Scope scope(host.world());
            TurretOf(host, id)->SetYaw(c.sent);
        }
        ASSERT_TRUE(PumpUntil([&] { return std::abs(TurretOf(a, id)->m_Yaw - c.arrives) <= step / 2; }))
            << c.sent << " arrived as " << TurretOf(a, id)->m_Yaw;
    }
    // After the pose: the heading's float, the aim's three and the yaw's two bytes.
    NetWriter entry;
    {
        World::Scope scope(host.world());
        // Encodes one entry directly, without sending it, so that its bytes can be counted.
        PoseStream::WriteEntry(entry, *spawned->identity(), *spawned->GetComponent<NetworkTransform>());
    }
    NetReader r(entry.span());
    PoseStream::Entry read;
    // Reading the entry stops after the pose, so what remains in the reader is the latest-wins
    // fields: 18 bytes, with nothing for the reliable label.
    ASSERT_TRUE(PoseStream::ReadEntry(r, read));
    ASSERT_TRUE(read.pose.followedByFields);
    EXPECT_EQ(r.remaining(), 4u + 12u + 2u);

    // Marks that follow nothing they can mark are refused when the schema is declared.
    Schema<TestTurret> first;
    EXPECT_THROW(first.Unreliable(), InvalidOperationError);
    Schema<TestTurret> reliable;
    // A float alone does not qualify: Angle is refused until the field has been marked Unreliable,
    // which is why DeclareNetwork marks the yaw in that order.
    reliable.Field("m_Yaw", &TestTurret::m_Yaw);
    EXPECT_THROW(reliable.Angle(), InvalidOperationError);
    Schema<TestTurret> text;
    // This field is Unreliable, but it holds a string, which cannot be an angle.
    text.Field("m_Label", &TestTurret::m_Label).Unreliable();
    EXPECT_THROW(text.Angle(), InvalidOperationError);
}

TEST_F(LatestFields, AnOwnersBadValuesAreRefusedAndChangeNothing)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    TestPlayer* aTurret = SpawnOnHost(host, "items/Turret", "a's", HostPlayerOf(a)->connectionToClient());
    TestPlayer* bTurret = SpawnOnHost(host, "items/Turret", "b's", HostPlayerOf(b)->connectionToClient());
    Settle(10);
    TestTurret* onHost = aTurret->GetComponent<TestTurret>();
    // Builds a guest's transform message: the type byte, the packed length of the entry, then the
    // entry with its net id, pose and fields. The length is taken from the bytes really written,
    // so a shortened entry still has a consistent frame and the fault lies in its fields alone.
    auto entry = [&](uint32_t netId, const std::function<void(NetWriter&)>& fields)
    {
        NetWriter entryBytes;
        entryBytes.WritePackedUInt32(netId);
        PoseCodec::Write(entryBytes, NetPose{{1, 2, 3}, {1, 0, 0, 0}, {0, 0, 0}, true});
        fields(entryBytes);
        NetWriter message;
        message.WriteByte(static_cast<uint8_t>(MsgType::ClientTransform));
        message.WritePackedUInt32(static_cast<uint32_t>(entryBytes.size()));
        message.WriteBytes(entryBytes.span());
        return message.buffer();
    };
    auto heading = [](float v, glm::vec3 aim)
    {
        // Writes the values in the order in which the schema declares them. Heading and aim are
        // captured by value, because the returned function runs after this call has ended.
        return [v, aim](NetWriter& w)
        {
            w.WriteFloat(v);
            NetCodec<glm::vec3>::Write(w, aim);
            AngleForm::Write(w, 0);
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> packet;
        const char* logged;
    };
    const Case cases[] = {
        {"a heading that is not a number", entry(aTurret->netId(), heading(nan, {0, 0, 0})), "bad fields"},
        {"an infinite aim", entry(aTurret->netId(), heading(5, {0, INFINITY, 0})), "bad fields"},
        {"a value cut short", entry(aTurret->netId(), [](NetWriter& w) { w.WriteFloat(5); }), "bad fields"},
        {"an angle cut short",
         entry(aTurret->netId(),
               [](NetWriter& w)
               {
                   // Heading and aim are complete here, but just one of the yaw's two bytes
                   // follows.
                   w.WriteFloat(5);
                   NetCodec<glm::vec3>::Write(w, {0, 0, 0});
                   w.WriteByte(0);
               }),
         "bad fields"},
        {"another guest's object", entry(bTurret->netId(), heading(5, {0, 0, 0})), "does not own"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so a message logged by an earlier one cannot satisfy this
        // check.
        LogCapture log;
        World::Scope scope(host.world());
        // Hands the packet straight to the host as if it came from a's connection, so the outcome
        // can be checked right after the call.
        host.net().HandleServerPacket(*aTurret->connectionToClient(), 1, c.packet);
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        // Several packets carry a good heading of 5 before the bad part. The heading staying 0 and
        // the hook not running show that an entry is refused as a whole, not applied up to its
        // first bad value.
        EXPECT_EQ(onHost->m_Heading, 0.0f) << c.what;
        EXPECT_TRUE(onHost->hooked.empty()) << c.what;
        // Matters most for the last case, where a sends values for b's turret that are well formed
        // and fail on ownership alone.
        EXPECT_EQ(bTurret->GetComponent<TestTurret>()->m_Heading, 0.0f) << c.what;
    }
}
} // namespace
