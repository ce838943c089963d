/*
 * Fills a new buffer with random bytes from OpenSSL and throws on failure, so a caller never
 * receives a partly filled result.
 */
#include "crypto/SecureRandom.h"

#include "core/Errors.h"
#include "crypto/CryptoError.h"
#include "crypto/OpenSslError.h"

#include <climits>
#include <openssl/rand.h>

namespace Engine::Crypto
{
Bytes SecureRandomBytes(size_t n)
{
    if (n > INT_MAX)
        throw ArgumentError("n", "[crypto] too many random bytes requested: " + std::to_string(n));
    Bytes bytes(n);
    // RAND_bytes is skipped for n = 0, which returns an empty buffer.
    if (n > 0 && RAND_bytes(bytes.data(), static_cast<int>(n)) != 1)
        throw CryptoError("[crypto] secure random source failed: " + LastOpenSslError());
    return bytes;
}
} // namespace Engine::Crypto
