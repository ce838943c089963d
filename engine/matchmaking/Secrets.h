#pragma once
// Random tokens and ids from OpenSSL's generator; tokens are stored and compared as digests.
#include "matchmaking/Protocol.h"

#include <string>
#include <string_view>

namespace Engine::Matchmaking::Secrets
{
// A fresh token: Limits::TOKEN_BYTES random bytes as lower-case hex.
std::string NewToken();
// A random non-zero network id.
NetworkId NewNetworkId();
// SHA-256 of the token, raw bytes.
std::string Digest(std::string_view token);
// Constant-time check of a presented token against a stored digest.
bool Matches(std::string_view storedDigest, std::string_view presentedToken);
// Constant-time comparison of two digests.
bool SameDigest(std::string_view storedDigest, std::string_view presentedDigest);
} // namespace Engine::Matchmaking::Secrets
