#pragma once
// Message framing: a packet holds messages, each [type: 1 byte][length: packed][body].
#include <cstddef>
#include <cstdint>

namespace Engine::Net
{
enum class MsgType : uint8_t
{
    // Server to client.
    SceneChange = 1,      // string sceneName
    Spawn = 2,            // netId, sceneId, templateId, flags, position, rotation, behaviour states
    Destroy = 3,          // netId
    Update = 4,           // netId, count, count x (behaviour index, length, dirty mask + fields)
    Rpc = 5,              // netId, behaviour index, rpc index, argument bytes
    NotReady = 6,         // none
    Transform = 7,        // count-free list of pose entries (PoseStream; unreliable channel)
                          // Client to server.
    Ready = 20,           // none
    AddPlayer = 21,       // controller id
    RemovePlayer = 22,    // controller id
    Command = 23,         // netId, behaviour index, command index, argument bytes
    ClientTransform = 24, // count-free list of pose entries (PoseStream; unreliable channel)
    Hello = 25,           // magic "VSTL", protocol version, matchmaking node id: a client's first message
};

namespace Limits
{
inline constexpr uint32_t MAX_MESSAGE_BYTES = 64 * 1024;
inline constexpr uint32_t MAX_TEMPLATE_ID_BYTES = 256;
inline constexpr uint32_t MAX_SCENE_NAME_BYTES = 256;
inline constexpr uint32_t MAX_BEHAVIOURS = 64;
inline constexpr size_t UNRELIABLE_PACKET_BYTES = 1100;
inline constexpr size_t RELIABLE_PACKET_BYTES = 60 * 1024;
// A peer that sends this many bad messages is disconnected.
inline constexpr uint32_t MAX_BAD_MESSAGES = 8;
// More messages than this from one peer in one second counts as a flood.
inline constexpr uint32_t MAX_MESSAGES_PER_SECOND = 5000;
// Handshakes not yet finished (ENet's own, then the hello) that one address may hold.
inline constexpr int PENDING_PEERS_PER_ADDRESS = 16;
// ENet handshakes left unfinished this long are dropped.
inline constexpr uint32_t HANDSHAKE_TIMEOUT_MS = 1000;
// A connection that has not said hello this long after connecting is dropped.
inline constexpr uint32_t HELLO_TIMEOUT_MS = 2000;
// Peer slots a server keeps per connection it admits (and at least MIN_PEER_SLOTS), so that
// unfinished handshakes do not keep real guests out.
inline constexpr int PEER_SLOTS_PER_CONNECTION = 32;
inline constexpr int MIN_PEER_SLOTS = 256;
} // namespace Limits

// The hello: which game and which version of its wire forms.
inline constexpr uint32_t HELLO_MAGIC = 0x4C545356; // "VSTL" little-endian
inline constexpr uint32_t PROTOCOL_VERSION = 4;

enum SpawnFlags : uint8_t
{
    SpawnHasAuthority = 1,
    SpawnIsLocalPlayer = 2,
};
} // namespace Engine::Net
