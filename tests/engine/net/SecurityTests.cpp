/*
 * Feeds hand-built packets straight into the server and client packet handlers and checks what
 * they refuse. The helpers write a frame of type byte, packed body length and body, so a test can
 * break one part at a time. Server-side packets arrive on a client's real connection or on a
 * detached one made for the test. The checks cover the logged reason, the untouched game state,
 * and the limits on bad messages, message rate, repeated ready messages and players per
 * connection.
 */
#include "NetTestSupport.h"
#include "net/NetMessages.h"
#include "net/NetworkServer.h"
#include "net/PoseCodec.h"

#include "core/Log.h"

using namespace NetTest;

namespace
{
// The length counts the body alone, not the type byte or itself. For bodies under 128 bytes it
// takes one byte, so it sits at index 1, which the length tests overwrite.
std::vector<uint8_t> Message(MsgType type, const std::vector<uint8_t>& body)
{
    NetWriter w;
    w.WriteByte(static_cast<uint8_t>(type));
    w.WritePackedUInt32(static_cast<uint32_t>(body.size()));
    w.WriteBytes(body);
    return w.buffer();
}

// The three numbers select the object, the component on it and the command on that component. The
// arguments follow with no length of their own, so the reader must find that they end exactly
// where the body does.
std::vector<uint8_t> CommandBody(uint32_t netId, uint32_t behaviour, uint32_t command,
                                 const std::function<void(NetWriter&)>& args)
{
    NetWriter w;
    w.WritePackedUInt32(netId);
    w.WritePackedUInt32(behaviour);
    w.WritePackedUInt32(command);
    args(w);
    return w.buffer();
}
std::vector<uint8_t> Pose(uint32_t netId)
{
    NetWriter w;
    w.WritePackedUInt32(netId);
    PoseCodec::Write(w, NetPose{{1, 2, 3}, {1, 0, 0, 0}, {0, 0, 0}});
    return w.buffer();
}
} // namespace

class Security : public NetFixture
{
};

// Each case breaks one thing, names the log text it must cause, and goes through the server's
// packet handler. The scores and the name are set beforehand so that any message wrongly carried
// out would be visible afterwards.
TEST_F(Security, MalformedMessagesAreDroppedAndLeaveTheServerIntact)
{
    Device& host = AddHost();
    Device& a = AddClient();
    Device& b = AddClient();
    TestPlayer* aOnHost = HostPlayerOf(a);
    TestPlayer* bOnHost = HostPlayerOf(b);
    NetworkConnection* aConn = aOnHost->connectionToClient();
    {
        World::Scope scope(host.world());
        aOnHost->SetName("alice");
        aOnHost->SetScore(10);
        bOnHost->SetScore(20);
    }
    Settle(5);
    const uint32_t aId = aOnHost->netId();
    const uint32_t bId = bOnHost->netId();
    // Returns a writer for a single packed integer. The broken messages carry 555, a value no
    // player has, so a score of 555 would betray a command that got through.
    auto setScore = [](int v) { return [v](NetWriter& w) { w.WritePackedInt32(v); }; };

    struct Case
    {
        const char* what;
        std::vector<uint8_t> packet;
        const char* logged;
        bool fromOwner = false; // sent on a's own connection (argument checks come after the owner check)
    };
    std::vector<uint8_t> truncated = Message(MsgType::Command, CommandBody(aId, 0, 0, setScore(555)));
    // The length prefix still promises the full body, two bytes more than the packet now holds.
    truncated.resize(truncated.size() - 2);
    std::vector<uint8_t> wrongLength = Message(MsgType::Command, CommandBody(aId, 0, 0, setScore(555)));
    wrongLength[1] = 0x7F; // says far more than follows
    std::vector<uint8_t> shortLength = Message(MsgType::Command, CommandBody(aId, 0, 0, setScore(555)));
    // Three bytes cover the net id, the component and the command at one byte each, so the command
    // is found but its argument is missing. That is a different failure from a frame that runs
    // past the end.
    shortLength[1] = 0x03; // cuts the arguments off
    const std::vector<Case> cases = {
        {"truncated packet", truncated, "truncated or wrongly framed"},
        {"length prefix past the end", wrongLength, "truncated or wrongly framed"},
        {"length prefix too short", shortLength, "bad arguments for command CmdSetScore", true},
        {"unknown message type", Message(static_cast<MsgType>(99), {1, 2, 3}), "unknown message type 99"},
        {"unknown net id", Message(MsgType::Command, CommandBody(4242, 0, 0, setScore(555))),
         "unknown net id 4242"},
        {"unknown component", Message(MsgType::Command, CommandBody(aId, 7, 0, setScore(555))),
         "unknown component"},
        {"unknown command", Message(MsgType::Command, CommandBody(aId, 0, 9, setScore(555))),
         "unknown command"},
        {"command for an object the sender does not own",
         Message(MsgType::Command, CommandBody(bId, 0, 0, setScore(555))), "does not own"},
        {"wrong argument type",
         Message(MsgType::Command, CommandBody(aId, 0, 1,
                                               [](NetWriter& w)
                                               {
                                                   w.WriteString("x");
                                                   w.WriteByte(1); // a vec3 needs 12 bytes
                                               })),
         "bad arguments for command CmdSay", true},
        {"extra bytes after the arguments",
         Message(MsgType::Command, CommandBody(aId, 0, 0,
                                               [](NetWriter& w)
                                               {
                                                   // The argument itself is valid here; the byte after
                                                   // it must be enough to reject the whole command.
                                                   w.WritePackedInt32(555);
                                                   w.WriteByte(0);
                                               })),
         "bad arguments", true},
        {"RPC sent to the server", Message(MsgType::Rpc, CommandBody(aId, 0, 0, [](NetWriter&) {})), "RPC"},
        {"server message sent to the server", Message(MsgType::Spawn, {1, 0, 0}), "server-to-client"},
        {"malformed add-player", Message(MsgType::AddPlayer, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "add-player"},
        {"transform for an object the sender does not own", Message(MsgType::ClientTransform, Pose(bId)),
         "does not own"},
        {"truncated pose", Message(MsgType::ClientTransform, CommandBody(bId, 0, 0, [](NetWriter&) {})),
         "malformed transform"},
    };
    // The last two table entries also pin down an order: a complete pose for a foreign object is
    // refused for its owner, but a pose that is cut short is reported as malformed even though the
    // sender does not own that object either.
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps a line logged by an earlier case from satisfying
        // this one.
        LogCapture log;
        World::Scope scope(host.world());
        // Most cases use a new detached connection, so their bad messages do not add up on a's
        // connection. The three argument cases need the real owner, or the ownership check would
        // stop them before the arguments are read.
        NetworkConnection& sender = c.fromOwner ? *aConn : host.net().AcceptDetachedConnection();
        host.net().HandleServerPacket(sender, 0, c.packet);
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        EXPECT_TRUE(log.Contains("[net] ")) << c.what;
    }
    EXPECT_TRUE(host.net().serverActive());
    EXPECT_EQ(aOnHost->m_Score, 10);
    EXPECT_EQ(aOnHost->m_Name, "alice");
    EXPECT_EQ(bOnHost->m_Score, 20);

    // A sender that keeps sending bad messages is disconnected; the others play on.
    int aConnId = aConn->connectionId();
    {
        LogCapture log;
        World::Scope scope(host.world());
        // The loop alone reaches the limit, whatever the owner cases above have already added to
        // this connection's count.
        for (uint32_t i = 0; i < Limits::MAX_BAD_MESSAGES; ++i)
            host.net().HandleServerPacket(*aConn, 0, truncated);
        EXPECT_TRUE(log.Contains("too many bad messages"));
    }
    ASSERT_TRUE(
        PumpUntil([&] { return host.manager().Called("ServerDisconnect:" + std::to_string(aConnId)); }));
    ASSERT_TRUE(PumpUntil([&] { return !a.manager().clientActive(); }));
    {
        World::Scope scope(b.world());
        LocalPlayer(b)->SendSetScore(21);
    }
    // A command from b still going through shows that only the offending connection was closed.
    ASSERT_TRUE(PumpUntil([&] { return bOnHost->m_Score == 21; }));
}

TEST_F(Security, AValidMessageAmongBadOnesStillWorksAndUpdatesNeverHalfApply)
{
    Device& host = AddHost();
    Device& a = AddClient();
    TestPlayer* onHost = SpawnOnHost(host, "Player", "keep");
    (void)onHost;
    TestPlayer* aOnHost = HostPlayerOf(a);
    NetworkConnection* conn = aOnHost->connectionToClient();
    {
        World::Scope scope(host.world());
        std::vector<uint8_t> packet =
            Message(MsgType::Command,
                    CommandBody(aOnHost->netId(), 0, 0, [](NetWriter& w) { w.WritePackedInt32(77); }));
        host.net().HandleServerPacket(*conn, 0, packet);
    }
    // Component 0 and command 0 with one packed integer make a well-formed message, which shows
    // that the frames built by the helpers are accepted when nothing in them is broken.
    EXPECT_EQ(aOnHost->m_Score, 77);

    // A client fed an update whose second field is broken keeps every field as it was.
    TestPlayer* copy = LocalPlayer(a);
    copy->m_Name = "before";
    copy->m_Score = 1;
    NetWriter block;
    // The mask is 1 | 2 = 3: bit 0 announces the name and bit 1 the score, and the values follow
    // in that order.
    block.WritePackedUInt32(1 | 2); // name and score
    block.WriteString("after");
    // The high bit says another byte follows, but the block ends here, so the name reads correctly
    // and the score does not.
    block.WriteByte(0x80); // an unterminated packed int
    NetWriter body;
    body.WritePackedUInt32(copy->netId());
    body.WritePackedUInt32(1);
    body.WritePackedUInt32(0);
    // The block's length is its true size, so the framing is correct and the fault lies only
    // inside the fields.
    body.WritePackedUInt32(static_cast<uint32_t>(block.size()));
    body.WriteBytes(block.span());
    LogCapture log;
    World::Scope scope(a.world());
    a.net().HandleClientPacket(0, Message(MsgType::Update, body.buffer()));
    EXPECT_TRUE(log.Contains("malformed update"));
    // The name was readable, yet it must not be stored. This holds only if the whole block is
    // checked before any field is written or any hook runs.
    EXPECT_EQ(copy->m_Name, "before");
    EXPECT_EQ(copy->m_Score, 1);
    EXPECT_TRUE(copy->hooks.empty());
}

// Only the template name differs between the passes. Net id 999 must stay unknown to the client
// after each one, so a refused spawn leaves no object registered.
TEST_F(Security, SpawnOfATemplateOutsideTheContentFolderIsRefused)
{
    AddHost();
    Device& a = AddClient();
    for (const char* bad : {"../../etc/passwd", "/etc/passwd", "Plain"})
    {
        NetWriter w;
        w.WritePackedUInt32(999);
        w.WritePackedUInt32(0);
        w.WriteString(bad);
        w.WriteByte(0);
        for (int i = 0; i < 7; ++i)
            w.WriteFloat(0);
        w.WritePackedUInt32(0);
        LogCapture log;
        World::Scope scope(a.world());
        a.net().HandleClientPacket(0, Message(MsgType::Spawn, w.buffer()));
        EXPECT_TRUE(log.Contains("[net] dropped a message from the server")) << bad;
        EXPECT_EQ(a.net().FindLocalObject(999), nullptr) << bad;
    }
}

TEST_F(Security, AFloodingPeerIsDisconnected)
{
    Device& host = AddHost();
    // The scope stays open through the Step below, so the server runs its frames with the host's
    // world selected.
    World::Scope scope(host.world());
    NetworkConnection& conn = host.net().AcceptDetachedConnection();
    int id = conn.connectionId();
    NetWriter packet;
    // All the messages are well framed and have empty bodies, and they go in as one packet. It is
    // therefore their number that passes the limit, not any error in them.
    for (uint32_t i = 0; i < Limits::MAX_MESSAGES_PER_SECOND + 10; ++i)
    {
        packet.WriteByte(static_cast<uint8_t>(MsgType::Ready));
        packet.WritePackedUInt32(0);
    }
    LogCapture log;
    host.net().HandleServerPacket(conn, 0, packet.span());
    Step(2);
    EXPECT_TRUE(log.Contains("flood"));
    // Looked up by the saved id, since the connection object itself may be gone after the steps.
    EXPECT_EQ(host.net().FindConnection(id), nullptr);
    EXPECT_TRUE(host.net().serverActive());
}

TEST_F(Security, ARepeatedReadyFromAReadyConnectionIsIgnored)
{
    Device& host = AddHost();
    Device& a = AddClient();
    for (int i = 0; i < 20; ++i)
        SpawnOnHost(host, "items/Pickup", "crate" + std::to_string(i));
    Settle(5);
    NetworkConnection* conn = HostPlayerOf(a)->connectionToClient();
    ASSERT_TRUE(conn->isReady());
    // Taken after the settling, so that sends still due for the spawned crates are not counted as
    // answers to the repeats.
    uint64_t queued = conn->messagesSent();
    NetWriter repeats;
    for (int i = 0; i < 50; ++i)
    {
        repeats.WriteByte(static_cast<uint8_t>(MsgType::Ready));
        repeats.WritePackedUInt32(0);
    }
    {
        World::Scope scope(host.world());
        host.net().HandleServerPacket(*conn, 0, repeats.span());
    }
    // 50 repeats would have sent the 22 live objects 50 times again.
    EXPECT_EQ(conn->messagesSent(), queued);
    EXPECT_TRUE(conn->isReady());
    EXPECT_EQ(std::count(host.manager().calls.begin(), host.manager().calls.end(),
                         "ServerReady:" + std::to_string(conn->connectionId())),
              1);
}

TEST_F(Security, AConnectionGetsOnlyThePlayersTheGameAllows)
{
    Device& host = AddHost();
    Device& a = AddClient();
    NetworkConnection* conn = HostPlayerOf(a)->connectionToClient();
    {
        LogCapture log;
        World::Scope scope(a.world());
        // Asks for 31 more players. AddPlayer returns true because the request is sent; the
        // decision falls on the server, which logs a refusal.
        for (int16_t id = 1; id < 32; ++id)
            EXPECT_TRUE(a.net().AddPlayer(*a.net().connectionToServer(), id));
        Settle(10);
        EXPECT_EQ(host.manager().numPlayers(), 2);
        EXPECT_EQ(conn->playerControllers().size(), 1u);
        // 31 is the last id requested, so its refusal shows that the server worked through the
        // whole series.
        EXPECT_TRUE(
            PumpUntil([&] { return log.Contains(LogLevel::Warning, "refused player 31 of connection"); }));
    }
    EXPECT_EQ(a.net().localPlayers().size(), 1u);

    // A game that allows two players per device gets two, and no more.
    host.manager().StopHost();
    host.manager().SetMaxPlayersPerConnection(2);
    {
        World::Scope scope(host.world());
        ASSERT_TRUE(host.manager().StartHost());
    }
    // Gives the old clients time to notice the restart before a new one joins.
    Settle(2);
    Device& b = AddClient();
    {
        World::Scope scope(b.world());
        // b already has one player from joining, so of these three requests only one can succeed.
        for (int16_t id = 1; id < 4; ++id)
            b.net().AddPlayer(*b.net().connectionToServer(), id);
    }
    Settle(10);
    EXPECT_EQ(HostPlayerOf(b)->connectionToClient()->playerControllers().size(), 2u);
    // One player for the host and two for b; a does not rejoin after the restart and adds none.
    EXPECT_EQ(host.manager().numPlayers(), 3);
}
