#pragma once
// Types and limits shared by the matchmaking service and its client; the wire format is in PROTOCOL.md.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Matchmaking
{
using NetworkId = std::uint64_t;
using NodeId = std::uint16_t;

// Network ids travel as decimal strings so that JavaScript readers keep all 64 bits.
std::string FormatNetworkId(NetworkId id);
// Accepts only plain decimal digits that fit in 64 bits.
std::optional<NetworkId> ParseNetworkId(std::string_view text);

namespace Limits
{
inline constexpr std::size_t MAX_BODY_BYTES = 16 * 1024;
inline constexpr std::size_t MAX_NAME_BYTES = 128;
inline constexpr int MIN_MATCH_SIZE = 1;
inline constexpr int MAX_MATCH_SIZE = 64;
inline constexpr int MAX_PAGE_SIZE = 100;
inline constexpr std::size_t TOKEN_BYTES = 32;
// Request heads (request line and header lines) above either limit are refused with 431.
inline constexpr std::size_t MAX_HEAD_BYTES = 8 * 1024;
inline constexpr std::size_t MAX_HEADER_LINES = 64;
// How long a host waits for a guest the service let in before it drops that guest's seat.
inline constexpr double SEAT_ARRIVAL_SECONDS = 10.0;
} // namespace Limits

// HTTP status codes the service answers with.
namespace Status
{
inline constexpr int OK = 200;
inline constexpr int CREATED = 201;
inline constexpr int BAD_REQUEST = 400;
inline constexpr int FORBIDDEN = 403;
inline constexpr int NOT_FOUND = 404;
inline constexpr int CONFLICT = 409;
inline constexpr int REQUEST_TIMEOUT = 408;
inline constexpr int PAYLOAD_TOO_LARGE = 413;
inline constexpr int UNSUPPORTED_MEDIA_TYPE = 415;
inline constexpr int TOO_MANY_REQUESTS = 429;
inline constexpr int HEADERS_TOO_LARGE = 431;
inline constexpr int INTERNAL_ERROR = 500;
inline constexpr int SERVICE_UNAVAILABLE = 503;
} // namespace Status
} // namespace Engine::Matchmaking
