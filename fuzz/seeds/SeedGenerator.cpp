// Writes the seed inputs of the fuzz targets whose inputs are binary (the server and guest
// decoders, the matchmaker's request scripts) with the engine's own wire writers and the
// targets' own component declarations, so a change of a wire form is one run away:
//   fuzz_seeds --out fuzz        rewrites fuzz/*/corpus/seed-*
//   fuzz_seeds --check fuzz      fails when a committed seed differs from what it would write
// Inputs the fuzzer found (found-*) are left alone.
#include "../guest/GuestRecord.h"
#include "../matchmaker/MatchScript.h"
#include "../net/FuzzRecord.h"
#include "core/Log.h"
#include "matchmaking/Protocol.h"
#include "net/LanMessages.h"
#include "net/NetCodec.h"
#include "net/NetMessages.h"
#include "net/NetWriter.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"
#include "net/PoseStream.h"
#include "scene/World.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace Engine;
using namespace Engine::Net;
using Bytes = std::vector<uint8_t>;
using SeedSet = std::map<std::string, Bytes>; // file name -> contents

// Frames one message: the type byte, the packed size of the body, then the body. The size goes
// ahead of the bytes, so a body must be complete in its own writer before it comes here. An empty
// body still gets its size of 0, as Ready and NotReady use it.
Bytes Message(MsgType type, const NetWriter& body)
{
    NetWriter w;
    w.WriteByte(static_cast<uint8_t>(type));
    w.WritePackedUInt32(static_cast<uint32_t>(body.size()));
    w.WriteBytes(body.span());
    return w.buffer();
}

// Puts the parts end to end with nothing between them. This works because a message carries its
// own size and a guest packet its own length, so a reader can find where one stops and the next
// begins.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Writes the values in argument order, each with the codec of its deduced type. The type at the
// call site therefore decides the wire form: Body(int16_t{1}) picks the 16-bit codec where a plain
// 1 would pick the one for int, and text has to be wrapped in std::string because a literal would
// deduce a char array.
template <typename... A> NetWriter Body(const A&... values)
{
    NetWriter w;
    (NetCodec<A>::Write(w, values), ...);
    return w;
}

// A call's wire head: net id, behaviour index, call index.
NetWriter CallHead(uint32_t netId, uint32_t behaviour, int index)
{
    NetWriter w;
    w.WritePackedUInt32(netId);
    w.WritePackedUInt32(behaviour);
    w.WritePackedUInt32(static_cast<uint32_t>(index));
    return w;
}

// Builds a whole Command or Rpc message: the head, then the arguments in order by their deduced
// types, then the framing by Message. With no arguments the fold writes nothing and the body is
// the head alone, as in the RpcVanish seed.
template <typename... A>
Bytes Call(MsgType type, uint32_t netId, uint32_t behaviour, int index, const A&... args)
{
    NetWriter w = CallHead(netId, behaviour, index);
    (NetCodec<A>::Write(w, args), ...);
    return Message(type, w);
}

// Objects whose networked components write poses and states as a server's would.
class Stage
{
public:
    // The scope is opened on this stage's own world, which is already built by then because
    // members are initialised in the order they are declared, not in the order of this list.
    Stage() : m_Scope(m_World) {}

    // Makes an object in the stage's world with an identity, one of the two record types and a
    // transform. Pose and WriteState dereference these components without a test, so they should
    // be given objects made here.
    GameObject& Object(bool guestRecord)
    {
        GameObject& go = m_World.CreateGameObject("Seed");
        go.AddComponent<NetworkIdentity>();
        if (guestRecord)
            go.AddComponent<Fuzz::GuestRecord>();
        else
            go.AddComponent<Fuzz::FuzzRecord>();
        // The transform is added after the record so that the record stays behaviour 0. The calls
        // built for both decoders and Update name that index, and swapping the two additions would
        // aim them at the transform.
        go.AddComponent<NetworkTransform>();
        return go;
    }

    static Bytes Pose(GameObject& go, uint32_t netId)
    {
        // As PoseStream writes an entry, under the net id the seed gives the object.
        NetWriter w;
        const NetworkIdentity& identity = *go.GetComponent<NetworkIdentity>();
        // One answer drives both the pose writer and the field block after it, so what the pose
        // was told about fields agrees with what follows. Asking twice, or writing the fields
        // unconditionally, could break that agreement.
        const bool fields = PoseStream::HasFields(identity);
        w.WritePackedUInt32(netId);
        go.GetComponent<NetworkTransform>()->WritePose(w, fields);
        if (fields)
            PoseStream::WriteFields(w, identity.behaviours());
        return w.buffer();
    }

    // Every networked component's fields, as a spawn carries them.
    static void WriteState(NetWriter& w, GameObject& go)
    {
        // The block count comes first, then one block per behaviour in the identity's order. That
        // order is what gives a behaviour its index elsewhere on the wire.
        std::vector<NetworkBehaviour*> behaviours = go.GetComponent<NetworkIdentity>()->behaviours();
        w.WritePackedUInt32(static_cast<uint32_t>(behaviours.size()));
        for (NetworkBehaviour* b : behaviours)
        {
            // The fields go to a writer of their own because their size has to precede them and is
            // known only once they are written.
            NetWriter block;
            for (const FieldEntry& f : b->networkSchema().fields())
                f.write(*b, block);
            w.WritePackedUInt32(static_cast<uint32_t>(block.size()));
            w.WriteBytes(block.span());
        }
    }

private:
    // The order of these members matters. The log capture is built first and destroyed last, so it
    // covers the world's construction and teardown, and the scope is closed before the world it
    // refers to is destroyed.
    LogCapture m_Quiet;
    World m_World;
    World::Scope m_Scope;
};

// ---- the server decoder: [channel byte][messages] ----

SeedSet ServerSeeds()
{
    using Fuzz::FuzzRecord;
    // Command indices are looked up from the member pointers instead of being written as numbers,
    // so when the declarations of FuzzRecord change, a new run puts the current indices into the
    // seeds.
    const SchemaBase& schema = SchemaFor<FuzzRecord>();
    const int set = schema.FindCommand(MemberKey::Of(&FuzzRecord::CmdSet));
    const int many = schema.FindCommand(MemberKey::Of(&FuzzRecord::CmdMany));
    const uint32_t player = Fuzz::PLAYER_NET_ID;
    const uint32_t record = 0; // FuzzRecord is the first networked component of the objects
    Stage stage;
    GameObject& moving = stage.Object(false);
    // A position and turn away from the defaults give the pose real values to carry: 0.7 radians
    // about the vertical axis, with a negative and a fractional coordinate.
    moving.transform().SetPositionAndRotation({3, 0.5f, -2}, glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
    Bytes pose = Stage::Pose(moving, player);
    NetWriter poseBody;
    poseBody.WriteBytes(pose);
    NetWriter empty;
    // Takes the messages by value, so putting the channel byte in front changes a copy. The shared
    // cmdSet stays without a channel and can go into several packets, once on channel 1 and
    // otherwise on channel 0.
    auto packet = [](uint8_t channel, Bytes messages)
    {
        messages.insert(messages.begin(), channel);
        return messages;
    };
    std::vector<glm::vec3> points{{1, 2, 3}, {-1, 0, 0.5f}};
    std::vector<Color> colours{{1, 0, 0, 1}, {0, 0, 1, 0.5f}};
    // The valid command that several seeds reuse. The truncated seed keeps its first 4 bytes: the
    // type and size take at least 2 of them, and the text "fuzz" in the body needs 4 by itself, so
    // the size announces more than arrives.
    Bytes cmdSet = Call(MsgType::Command, player, record, set, 7, std::string("fuzz"));
    // The seeds differ from a plain valid call in one respect at a time where they can: a negative
    // number, an object the player does not own, the other channel, a cut message. The last two
    // join messages in one packet, so state left by Ready is met by the command that follows it.
    return {
        {"seed-ready", packet(0, Message(MsgType::Ready, empty))},
        {"seed-add_player", packet(0, Message(MsgType::AddPlayer, Body(int16_t{1})))},
        {"seed-remove_player", packet(0, Message(MsgType::RemovePlayer, Body(int16_t{0})))},
        {"seed-cmd_set", packet(0, cmdSet)},
        {"seed-cmd_set_negative",
         packet(0, Call(MsgType::Command, player, record, set, -1, std::string("x")))},
        {"seed-cmd_many",
         packet(0, Call(MsgType::Command, player, record, many, points, true, 0.5f, colours))},
        {"seed-cmd_not_owned",
         packet(0, Call(MsgType::Command, Fuzz::SERVER_OBJECT_NET_ID, record, set, 7, std::string("fuzz")))},
        {"seed-cmd_unreliable", packet(1, cmdSet)},
        {"seed-transform", packet(1, Message(MsgType::ClientTransform, poseBody))},
        {"seed-rpc_to_server", packet(0, Call(MsgType::Rpc, player, record, 0))},
        {"seed-truncated", packet(0, Bytes(cmdSet.begin(), cmdSet.begin() + 4))},
        {"seed-two_messages", packet(0, Join({Message(MsgType::Ready, empty), cmdSet}))},
        {"seed-ready_twice_then_command",
         packet(0, Join({Message(MsgType::Ready, empty), Message(MsgType::Ready, empty), cmdSet,
                         Message(MsgType::ClientTransform, poseBody)}))},
    };
}

// ---- the guest decoder: packets of [channel byte][length: 2 bytes][messages] ----

Bytes GuestPacket(uint8_t channel, const Bytes& messages)
{
    // The length goes low byte first: 300 bytes of messages is 0x012C and is written as 0x2C,
    // 0x01. Two bytes hold at most 65535; higher bits would be dropped, so the messages of one
    // packet must stay within that.
    Bytes p{channel, static_cast<uint8_t>(messages.size()), static_cast<uint8_t>(messages.size() >> 8)};
    p.insert(p.end(), messages.begin(), messages.end());
    return p;
}

// Builds a spawn from the object as it is at this moment; later changes to it do not reach bytes
// already made. The callers name the object in one of two ways: a scene id with an empty template
// id, or scene id 0 with a template id.
Bytes Spawn(uint32_t netId, uint32_t sceneId, const std::string& templateId, uint8_t flags, GameObject& state)
{
    NetWriter w;
    w.WritePackedUInt32(netId);
    w.WritePackedUInt32(sceneId);
    w.WriteString(templateId);
    w.WriteByte(flags);
    NetCodec<glm::vec3>::Write(w, state.transform().position());
    NetCodec<glm::quat>::Write(w, state.transform().rotation());
    Stage::WriteState(w, state);
    return Message(MsgType::Spawn, w);
}

// An update of some fields of the GuestRecord (behaviour 0) of an object.
Bytes Update(uint32_t netId, const Fuzz::GuestRecord& record, uint32_t mask)
{
    // The mask leads the block, then the chosen fields follow in schema order, with bit f standing
    // for field f. A mask of 5 (binary 101) writes fields 0 and 2. The shift is defined for field
    // indices up to 31, so the schema must not have more than 32 fields.
    NetWriter block;
    block.WritePackedUInt32(mask);
    const auto& fields = record.networkSchema().fields();
    for (size_t f = 0; f < fields.size(); ++f)
        if (mask & (1u << f))
            fields[f].write(record, block);
    NetWriter w;
    w.WritePackedUInt32(netId);
    w.WritePackedUInt32(1);
    w.WritePackedUInt32(0);
    w.WritePackedUInt32(static_cast<uint32_t>(block.size()));
    w.WriteBytes(block.span());
    return Message(MsgType::Update, w);
}

// Builds one populated object and serialises it under several net ids: 10 for the beacon, 11 for
// the template tank, 12 for the gate and 13 for the guest's own player. Calls, updates and poses
// reach their object by repeating that number, so an id changed in one place must be changed in
// the others.
SeedSet GuestSeeds()
{
    using namespace Fuzz::GuestWire;
    using Fuzz::GuestRecord;
    const SchemaBase& schema = SchemaFor<GuestRecord>();
    const int hit = schema.FindRpc(MemberKey::Of(&GuestRecord::RpcHit));
    const int trail = schema.FindRpc(MemberKey::Of(&GuestRecord::RpcTrail));
    const int vanish = schema.FindRpc(MemberKey::Of(&GuestRecord::RpcVanish));
    const int ping = schema.FindCommand(MemberKey::Of(&GuestRecord::CmdPing));
    Stage stage;
    GameObject& go = stage.Object(true);
    go.transform().SetPositionAndRotation({2, 0, 1}, glm::angleAxis(1.2f, glm::vec3(0, 1, 0)));
    auto& record = *go.GetComponent<GuestRecord>();
    // The fields get values that differ from one another and fill the variable parts, such as a
    // name and three waypoints. The score is above 4294967295, so it does not fit in 32 bits and
    // needs the full width of its field.
    record.m_Health = 75;
    record.m_Name = "Scout";
    record.m_Colour = {0.2f, 0.6f, 1, 1};
    record.m_Waypoints = {{0, 0, 0}, {5, 0, 5}, {10, 0, 0}};
    record.m_Heading = glm::angleAxis(0.3f, glm::vec3(0, 1, 0));
    record.m_Score = 1234567890123LL;
    record.m_Turret = 200;
    record.m_Aim = {0.5f, 0, 0.5f};
    // One bit per field, starting at bit 0: a count of 8 would give 256 - 1 = 255. The count must
    // stay below 32, as a shift by the full width of the type is undefined.
    const uint32_t all = (1u << FIELD_COUNT) - 1;
    const uint8_t mine = SpawnHasAuthority | SpawnIsLocalPlayer;
    NetWriter empty;
    NetWriter other = Body(std::string(OTHER_SCENE));
    NetWriter unsafe = Body(std::string("../../etc/passwd"));
    // The spawns are made while the health is 75. The two updates further down are made after it
    // is set to -5000, so replaying them changes a value the spawn had set. Moving a line across
    // that assignment changes the seed bytes.
    Bytes beacon = Spawn(10, BEACON_SCENE_ID, "", 0, go);
    Bytes gate = Spawn(12, GATE_SCENE_ID, "", 0, go);
    Bytes tank = Spawn(11, 0, TEMPLATE, 0, go);
    Bytes own = Spawn(13, 0, TEMPLATE, mine, go);
    Bytes hitBeacon = Call(MsgType::Rpc, 10, 0, hit, glm::vec3(1, 2, 3), 12.5f, std::string("Bob"));
    Bytes trailTank = Call(MsgType::Rpc, 11, 0, trail, record.m_Waypoints, Color{1, 0, 0, 1});
    Bytes vanishTank = Call(MsgType::Rpc, 11, 0, vanish);
    record.m_Health = -5000; // the hook clamps what a host sends
    Bytes hurt = Update(10, record, 1u << HEALTH);
    Bytes everything = Update(11, record, all);
    // The gate's pose, sent twice in its seed so that the second copy arrives when the first has
    // already been taken in.
    NetWriter gatePose;
    gatePose.WriteBytes(Stage::Pose(go, 12));
    // Join here strings whole packets together, while a Join inside GuestPacket puts several
    // messages into one packet. The difference matters for vanish and scene change, where later
    // messages either share the packet or come in the next one. In the last packet the outer
    // length is a correct 6, but the spawn inside is cut, so the message runs past its packet.
    return {
        {"seed-scene_objects",
         Join({GuestPacket(0, Join({beacon, gate})), GuestPacket(0, Join({hitBeacon, hurt})),
               GuestPacket(0, Message(MsgType::Destroy, Body(uint32_t{10})))})},
        {"seed-template_object", Join({GuestPacket(0, tank), GuestPacket(0, Join({everything, trailTank})),
                                       GuestPacket(0, vanishTank), GuestPacket(0, trailTank)})},
        {"seed-vanish_then_call", GuestPacket(0, Join({tank, vanishTank, trailTank, everything}))},
        {"seed-own_player",
         Join({GuestPacket(0, own), GuestPacket(0, Call(MsgType::Command, 13, 0, ping, 1))})},
        {"seed-poses", Join({GuestPacket(0, gate), GuestPacket(1, Message(MsgType::Transform, gatePose)),
                             GuestPacket(1, Message(MsgType::Transform, gatePose))})},
        {"seed-scene_change",
         Join({GuestPacket(0, Join({beacon, Message(MsgType::SceneChange, other), Spawn(20, 1, "", 0, go)})),
               GuestPacket(0, Message(MsgType::NotReady, empty)), GuestPacket(0, tank)})},
        {"seed-respawn", Join({GuestPacket(0, beacon), GuestPacket(0, Message(MsgType::NotReady, empty)),
                               GuestPacket(0, beacon)})},
        {"seed-refused", Join({GuestPacket(0, Message(MsgType::SceneChange, unsafe)),
                               GuestPacket(0, Spawn(14, 0, "../../etc/passwd", 0, go)),
                               GuestPacket(0, Message(MsgType::Ready, empty)),
                               GuestPacket(0, Bytes(beacon.begin(), beacon.begin() + 6))})},
    };
}

// ---- the matchmaker: scripts of requests ----

SeedSet MatchmakerScriptSeeds()
{
    using namespace Fuzz::MatchScript;
    // Takes the finished chain by value and returns its bytes by value, so the seed does not
    // depend on the temporary Writer that the chain was built on.
    auto script = [](Writer w) { return w.bytes(); };
    // The numbers sit around limits. The full match has size 2, so the host and one guest fill it
    // before the second join. The expiry script waits 61 and sweeps; its second match is refreshed
    // after 30 and then waits 40, which is 70 since its creation but 40 since the refresh. The id
    // texts include 18446744073709551615, the largest 64-bit value, and the number after it. The
    // name with a zero byte passes its length, since a plain literal would end at that byte.
    return {
        {"seed-lifecycle", script(Writer()
                                      .Create(0, "|FFA| Bob", 4, true, 7777)
                                      .List(0, 6)
                                      .Byte(JOIN)
                                      .Match(0)
                                      .Byte(JOIN)
                                      .Match(0)
                                      .Byte(REFRESH)
                                      .Match(0)
                                      .Token(TOKEN_HOST)
                                      .Byte(SET_LISTED)
                                      .Match(0)
                                      .Token(TOKEN_HOST)
                                      .Byte(0)
                                      .List(0, 6)
                                      .Byte(DROP)
                                      .Match(0)
                                      .U16(3)
                                      .Token(TOKEN_LAST_GUEST)
                                      .Byte(DESTROY)
                                      .Match(0)
                                      .Token(TOKEN_HOST)
                                      .Byte(JOIN)
                                      .Match(0)
                                      .List(0, 6))},
        {"seed-wrong_tokens", script(Writer()
                                         .Create(1, "Alice", 8, true, 7000)
                                         .Create(2, "Carol", 2, false, 7001)
                                         .Byte(JOIN)
                                         .Match(0)
                                         .Byte(SET_LISTED)
                                         .Match(0)
                                         .TokenText("00")
                                         .Byte(0)
                                         .Byte(DESTROY)
                                         .Match(0)
                                         .Token(TOKEN_OTHER_HOST)
                                         .Byte(DROP)
                                         .Match(0)
                                         .U16(1)
                                         .Token(TOKEN_LAST_GUEST)
                                         .Byte(REFRESH)
                                         .Match(0)
                                         .TokenText("")
                                         .Byte(DESTROY)
                                         .Match(1)
                                         .Token(TOKEN_LAST_GUEST)
                                         .List(0, 100))},
        {"seed-full_match", script(Writer()
                                       .Create(0, "Duel", 2, true, 7777)
                                       .Byte(JOIN)
                                       .Match(0)
                                       .Byte(JOIN)
                                       .Match(0)
                                       .Byte(DROP)
                                       .Match(0)
                                       .U16(2)
                                       .Token(TOKEN_HOST)
                                       .Byte(JOIN)
                                       .Match(0)
                                       .List(0, 1))},
        {"seed-expiry", script(Writer()
                                   .Create(0, "Old", 4, true, 7777)
                                   .Byte(WAIT)
                                   .Byte(61)
                                   .Byte(SWEEP)
                                   .Byte(JOIN)
                                   .Match(0)
                                   .Create(3, "Kept", 4, true, 7778)
                                   .Byte(WAIT)
                                   .Byte(30)
                                   .Byte(REFRESH)
                                   .Match(1)
                                   .Token(TOKEN_HOST)
                                   .Byte(WAIT)
                                   .Byte(40)
                                   .List(0, 10))},
        {"seed-bad_requests", script(Writer()
                                         .Create(0, "", 4, true, 7777)
                                         .Create(0, "Zero", 0, true, 7777)
                                         .Create(0, "Huge", 65, true, 7777)
                                         .Create(0, "NoPort", 4, true, 0)
                                         .Create(0, std::string(200, 'n'), 4, true, 7777)
                                         .Create(0, std::string("tab\there\nnul\0x", 15), 4, true, 7777)
                                         .List(-1, 6)
                                         .List(0, 0)
                                         .List(0, 101))},
        {"seed-ids_as_text", script(Writer()
                                        .Create(0, "Target", 4, true, 7777)
                                        .Byte(JOIN)
                                        .MatchText("0")
                                        .Byte(JOIN)
                                        .MatchText("18446744073709551615")
                                        .Byte(JOIN)
                                        .MatchText("18446744073709551616")
                                        .Byte(JOIN)
                                        .MatchText("-1")
                                        .Byte(JOIN)
                                        .MatchText("")
                                        .Byte(DESTROY)
                                        .MatchText("00000000000000000001")
                                        .Token(TOKEN_HOST))},
        {"seed-many_creates",
         [&]
         {
             // A loop cannot stand in an initialiser list, hence the lambda called on the spot. It
             // makes 24 creates on ports 7000 to 7023 and then asks for three pages of ten; if
             // every create were accepted, the pages would hold 10, 10 and 4.
             Writer w;
             for (int i = 0; i < 24; ++i)
                 w.Create(0, "Flood " + std::to_string(i), 64, true, static_cast<uint16_t>(7000 + i));
             return w.List(0, 10).List(1, 10).List(2, 10).bytes();
         }()},
    };
}

// ---- the matchmaker: raw HTTP requests ----

// The length of a body once the target has put the match's values in for its words: tokens
// are 64 hex characters, and the one guest is node 2.
std::size_t FilledLength(std::string body)
{
    const std::pair<std::string, std::string> words[] = {
        {"$HOST", std::string(2 * Matchmaking::Limits::TOKEN_BYTES, 'f')},
        {"$GUEST", std::string(2 * Matchmaking::Limits::TOKEN_BYTES, 'f')},
        {"$NODE", "2"},
    };
    // The search goes on after the inserted value, so that value is never scanned again. For
    // example, {"hostToken": "$HOST"} is 22 characters; 5 of them give way to 64, which makes 81.
    for (const auto& [word, value] : words)
        for (std::size_t at = body.find(word); at != std::string::npos;
             at = body.find(word, at + value.size()))
            body.replace(at, word.size(), value);
    return body.size();
}

// The body is sent with its words still in it, while Content-Length already states the filled
// length. The two agree once the target has put the values in. Extra headers must bring their own
// line ends, and an empty body gives a length of 0.
std::string Post(const std::string& path, const std::string& body, const std::string& headers = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: mm\r\nContent-Type: application/json\r\n" + headers +
           "Content-Length: " + std::to_string(FilledLength(body)) + "\r\n\r\n" + body;
}

// A request without a body, ended by the blank line. Extra headers must end in CR LF, or they
// would run into that blank line and leave the head open.
std::string Get(const std::string& path, const std::string& headers = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: mm\r\n" + headers + "\r\n";
}

// Encodes the parts as HTTP chunks with hexadecimal sizes: the first part of the chunked seed is
// 18 characters and is announced as 12. A part must not be empty, since size 0 ends the body. The
// sizes count the text as given, so the parts must not hold words that the target replaces.
std::string Chunked(const std::vector<std::string>& chunks)
{
    std::string body;
    char size[16];
    for (const std::string& chunk : chunks)
    {
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        body += size + chunk + "\r\n";
    }
    return body + "0\r\n\r\n";
}

// The marker in front sets these inputs apart from the request scripts, which go to the same
// target. The requests follow without separators, so where one ends depends on its blank line and
// its declared body length.
Bytes Http(const std::vector<std::string>& requests)
{
    std::string text = Fuzz::MatchScript::HTTP_MARKER;
    for (const std::string& request : requests)
        text += request;
    return Bytes(text.begin(), text.end());
}

SeedSet MatchmakerHttpSeeds()
{
    // A raw string, so backslashes in such bodies reach the JSON reader as written: the
    // "tab\there" body further down sends a backslash and a t, not a tab character.
    const std::string create = R"({"name": "|FFA| Bob", "size": 4, "listed": true, "port": 7777})";
    const std::string match = "/v1/matches/$ID";
    // Builds 65 header lines, X-0 to X-64; with the Host line that Get adds, the request has 66.
    std::string manyHeaders;
    for (int i = 0; i < 65; ++i)
        manyHeaders += "X-" + std::to_string(i) + ": a\r\n";
    // The first list follows one match from creation to destruction, with the tokens where they
    // belong; the strangers' list uses the wrong token or none. Other numbers are chosen for their
    // width: node 70000 does not fit in 16 bits, the chunk size of nine hexadecimal digits does
    // not fit in 32, and the declared length of 100000000000 comes with no body at all.
    return {
        {"seed-http_calls",
         Http({Get("/v1/health"), Post("/v1/matches", create), Get("/v1/matches?page=0&size=6"),
               Post(match + "/join", ""), Post(match + "/nodes", R"({"hostToken": "$HOST"})"),
               Post(match + "/refresh", R"({"hostToken": "$HOST"})"),
               Post(match + "/listed", R"({"hostToken": "$HOST", "listed": false})"),
               Post(match + "/drop", R"({"nodeId": $NODE, "token": "$GUEST"})"),
               Post(match + "/destroy", R"({"hostToken": "$HOST"})")})},
        {"seed-http_strangers",
         Http({Post(match + "/destroy", R"({"hostToken": "$GUEST"})"),
               Post(match + "/drop", R"({"nodeId": 1, "token": "$GUEST"})"),
               Post(match + "/listed", R"({"hostToken": "00", "listed": false})"),
               Post(match + "/nodes", "{}"), Post("/v1/matches/18446744073709551616/join", "{}"),
               Post("/v1/matches/-1/join", "{}")})},
        {"seed-http_bodies",
         Http({Post("/v1/matches", "{\"name\": 5}"), Post("/v1/matches", "[1, 2]"), Post("/v1/matches", "{"),
               Post("/v1/matches", R"({"name": "tab\there", "size": 65, "listed": 1, "port": 0})"),
               Post(match + "/drop", R"({"nodeId": 70000, "token": "$HOST"})")})},
        {"seed-http_chunked",
         Http({"POST /v1/matches HTTP/1.1\r\nHost: mm\r\nTransfer-Encoding: chunked\r\n\r\n" +
                   Chunked({R"({"name": "Chunk", )", R"("size": 2, "listed": true, "port": 7000})"}),
               "POST /v1/matches HTTP/1.1\r\nHost: mm\r\nTransfer-Encoding: chunked\r\n\r\n"
               "fffffffff\r\nx\r\n0\r\n\r\n"})},
        {"seed-http_limits",
         Http({Post("/v1/matches", "{}", "Content-Encoding: gzip\r\n"),
               "POST /v1/matches HTTP/1.1\r\nHost: mm\r\nContent-Length: 100000000000\r\n\r\n"})},
        {"seed-http_head_lines", Http({Get("/v1/health", manyHeaders)})},
        {"seed-http_odd_heads",
         Http({"HEAD /v1/matches?page=0&size=1 HTTP/1.1\r\nHost: mm\r\n\r\n",
               Post(match + "/join", "{}", "Expect: 100-continue\r\n"),
               "GET /v1/matches?page=x&size=&page=1 HTTP/1.1\r\nHost: mm\r\nConnection: keep-alive\r\n\r\n",
               "BREW /pot HTTP/1.1\r\n\r\n", "GET /v1/health HTTP/1.0\r\n\r\n", "GET  HTTP/9\r\n\r\n"})},
    };
}

// merge moves over just those entries whose name is not yet taken, and a clash would silently drop
// the HTTP seed. The seed-http_ prefix keeps the two sets of names apart.
SeedSet MatchmakerSeeds()
{
    SeedSet seeds = MatchmakerScriptSeeds();
    seeds.merge(MatchmakerHttpSeeds());
    return seeds;
}

// Builds queries and answers with the LAN encoders. The queries cover the standard size, the bare
// header and the maximum, and the cut answer gets a limit of 34 where the others get the standard
// query size.
SeedSet LanSeeds()
{
    using namespace Engine::Net::Lan;
    SessionInfo info;
    info.name = "|FFA| Ada";
    info.mode = "ffa";
    info.map = "Dunes";
    info.players = 2;
    info.maxPlayers = 4;
    info.gamePort = 7777;
    info.hostId = 0x1234;
    // Copied once the common fields are filled in, so the two direct and matchmade answers differ
    // in the network id alone.
    SessionInfo matchmade = info;
    matchmade.networkId = 42;
    return {
        {"seed-query-standard", EncodeQuery({1, STANDARD_QUERY})},
        {"seed-query-bare", EncodeQuery({2, QUERY_HEADER})},
        {"seed-query-largest", EncodeQuery({3, MAX_QUERY})},
        {"seed-answer-direct", EncodeAnswer({1, info}, STANDARD_QUERY)},
        {"seed-answer-matchmade", EncodeAnswer({1, matchmade}, STANDARD_QUERY)},
        {"seed-answer-cut", EncodeAnswer({1, info}, 34)},
    };
}

// The key is also the folder name under the fuzz root, so a new target needs the name of its
// folder here, and in the usage text. The values are functions, not finished sets, so no engine
// code runs before main and an exception while building seeds lands in main's handler.
const std::map<std::string, SeedSet (*)()> TARGETS = {
    {"lan", LanSeeds},
    {"net", ServerSeeds},
    {"guest", GuestSeeds},
    {"matchmaker", MatchmakerSeeds},
};

// Looks for the prefix at position 0 and nowhere else. Sync deletes files on the strength of this
// answer, so widening it would put the fuzzer's own finds at risk.
bool IsSeed(const std::filesystem::path& file)
{
    return file.filename().string().rfind("seed-", 0) == 0;
}

// Binary mode keeps line ends as they are on disk, which the byte comparison in Sync needs. A file
// that cannot be opened reads as empty.
Bytes ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the seeds of one target; answers how many changed (with check: would change).
int Sync(const std::filesystem::path& corpus, const SeedSet& seeds, bool check)
{
    // Counts files, not seeds: a renamed seed adds 2, one for the stale old name and one for the
    // missing new name.
    int differences = 0;
    // Iterating over a missing folder would throw, so it is created first, with check too. A new
    // target's seeds are then reported as out of date.
    std::filesystem::create_directories(corpus);
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        if (IsSeed(entry.path()) && !seeds.count(entry.path().filename().string()))
        {
            ++differences;
            std::cout << (check ? "stale seed: " : "removed ") << entry.path().string() << "\n";
            if (!check)
                std::filesystem::remove(entry.path());
        }
    for (const auto& [name, bytes] : seeds)
    {
        std::filesystem::path file = corpus / name;
        // Existence is tested separately because a missing file reads as empty and would otherwise
        // pass for an up-to-date empty seed. Skipping equal files leaves their timestamps alone
        // and keeps them out of the count.
        if (std::filesystem::exists(file) && ReadFile(file) == bytes)
            continue;
        ++differences;
        std::cout << (check ? "out of date: " : "wrote ") << file.string() << "\n";
        if (check)
            continue;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out errors of buffered writes that would otherwise show
        // up only in the destructor, where they are lost. A failed open is caught here as well.
        // Files written before the exception stay, and running again picks up from there.
        if (!out.flush())
            throw std::runtime_error("cannot write " + file.string());
    }
    return differences;
}
} // namespace

int main(int argc, char** argv)
{
    // The argument count is tested first, so argv[1] is compared only when it exists. Past this
    // block the mode is one of the two, and a single comparison tells them apart.
    if (argc != 3 || (std::strcmp(argv[1], "--out") != 0 && std::strcmp(argv[1], "--check") != 0))
    {
        // Asked-for help goes to standard output and succeeds; the same text after a wrong call
        // goes to standard error and fails, so a script notices the mistake.
        bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        (help ? std::cout : std::cerr)
            << "usage: fuzz_seeds --out FUZZ_DIR | --check FUZZ_DIR\n"
               "Writes the seed inputs (seed-*) of the binary fuzz targets into "
               "FUZZ_DIR/{lan,net,guest,matchmaker}/"
               "corpus,\nor with --check fails when the committed ones differ from what it would write.\n";
        return help ? 0 : 1;
    }
    bool check = std::strcmp(argv[1], "--check") == 0;
    std::filesystem::path root = argv[2];
    // Sync creates missing folders, so without this test a mistyped path would quietly grow a new
    // tree of corpora.
    if (!std::filesystem::is_directory(root))
    {
        std::cerr << "fuzz_seeds: " << root.string()
                  << " is not a folder; give the fuzz/ folder of the sources\n";
        return 1;
    }
    int differences = 0;
    try
    {
        // The seeds are built inside the try, one target after another in the map's name order, so
        // a failure while building, reading or writing ends the run with exit code 1.
        for (const auto& [target, seeds] : TARGETS)
            differences += Sync(root / target / "corpus", seeds(), check);
    }
    catch (const std::exception& e)
    {
        std::cerr << "fuzz_seeds: " << e.what() << "\n";
        return 1;
    }
    // Differences are a failure with --check alone. With --out they are the files just written or
    // removed, and the run succeeds.
    if (check && differences > 0)
    {
        std::cerr
            << "fuzz_seeds: " << differences
            << " seed(s) differ from what the wire writers make now; run `make fuzz-seeds` and commit them\n";
        return 1;
    }
    std::cout << (check ? "seeds are up to date\n" : "seeds written\n");
    return 0;
}
