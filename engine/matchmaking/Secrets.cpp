/*
 * Draws tokens and network ids from OpenSSL's random generator, and turns tokens into SHA-256
 * digests that are compared in constant time. Tokens and ids share one helper that throws when the
 * generator fails, so neither is ever built from unfilled bytes. A presented token is digested
 * first and then takes the same path as a ready digest.
 */
#include "matchmaking/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace Engine::Matchmaking::Secrets
{
namespace
{
void RandomBytes(unsigned char* out, std::size_t count)
{
    if (RAND_bytes(out, static_cast<int>(count)) != 1)
        throw std::runtime_error("[matchmaking] the system's secure random source failed");
}
} // namespace

std::string NewToken()
{
    std::array<unsigned char, Limits::TOKEN_BYTES> bytes{};
    RandomBytes(bytes.data(), bytes.size());
    static constexpr char HEX[] = "0123456789abcdef";
    std::string token;
    token.reserve(bytes.size() * 2);
    for (unsigned char b : bytes)
    {
        token.push_back(HEX[b >> 4]);
        token.push_back(HEX[b & 0x0f]);
    }
    return token;
}

NetworkId NewNetworkId()
{
    NetworkId id = 0;
    // Zero is not a usable id, so a draw of all zero bits is thrown away and repeated.
    while (id == 0)
    {
        unsigned char bytes[sizeof(NetworkId)];
        RandomBytes(bytes, sizeof bytes);
        std::memcpy(&id, bytes, sizeof id);
    }
    return id;
}

std::string Digest(std::string_view token)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("[matchmaking] SHA-256 failed");
    // Only the bytes written are returned, 32 for SHA-256; they are raw and may include zeros.
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

bool Matches(std::string_view storedDigest, std::string_view presentedToken)
{
    // Digests have a fixed length, so comparing them in constant time hides the token's content.
    return SameDigest(storedDigest, Digest(presentedToken));
}

bool SameDigest(std::string_view storedDigest, std::string_view presentedDigest)
{
    // CRYPTO_memcmp reads the same count from both sides, so lengths must agree first. Two empty
    // digests would compare equal, so an empty one is refused.
    if (storedDigest.size() != presentedDigest.size() || storedDigest.empty())
        return false;
    return CRYPTO_memcmp(storedDigest.data(), presentedDigest.data(), presentedDigest.size()) == 0;
}
} // namespace Engine::Matchmaking::Secrets
