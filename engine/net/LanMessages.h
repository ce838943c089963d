#pragma once
// The wire form of local-network discovery: a query a listing device multicasts and the
// answer a host sends back to it. Both are parsed as untrusted input. An answer is never
// larger than the query that asked for it, so a forged sender address gains nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine::Net::Lan
{
inline constexpr uint32_t QUERY_MAGIC = 0x56534451;  // "VSDQ"
inline constexpr uint32_t ANSWER_MAGIC = 0x56534441; // "VSDA"
inline constexpr uint8_t VERSION = 1;
inline constexpr size_t QUERY_HEADER = 9;
// Larger queries are ignored: nobody needs more room than this to hear an answer.
inline constexpr size_t MAX_QUERY = 512;
// The room a listing device asks for.
inline constexpr size_t STANDARD_QUERY = 256;
inline constexpr size_t MAX_TEXT = 64;

struct Query
{
    uint32_t nonce = 0;
    // The whole datagram's size: the most an answer to it may take.
    size_t size = STANDARD_QUERY;
};

// What a host tells about its session.
struct SessionInfo
{
    std::string name, mode, map;
    uint8_t players = 0, maxPlayers = 0;
    uint16_t gamePort = 0;
    // Non-zero: a session hosted through a matchmaking service, joined by this id there.
    uint64_t networkId = 0;
    // Tells two hosts on one machine apart (and one host heard on two interfaces as one).
    uint32_t hostId = 0;
};

struct Answer
{
    uint32_t nonce = 0;
    SessionInfo info;
};

std::vector<uint8_t> EncodeQuery(const Query& query);
std::optional<Query> DecodeQuery(std::span<const uint8_t> bytes);
// Texts are cut (on character boundaries) until the answer fits in limit bytes; empty when
// even a bare answer does not fit.
std::vector<uint8_t> EncodeAnswer(const Answer& answer, size_t limit);
std::optional<Answer> DecodeAnswer(std::span<const uint8_t> bytes);
} // namespace Engine::Net::Lan
