/*
 * Derives a key of the requested length from a password and salt by handing checked arguments to
 * OpenSSL's PBKDF2 with HMAC-SHA1. The same inputs give the same key, so the salt, iteration count
 * and length must be kept to derive it again.
 */
#include "crypto/Pbkdf2.h"

#include "core/Errors.h"
#include "crypto/CryptoError.h"
#include "crypto/OpenSslError.h"

#include <climits>
#include <openssl/evp.h>

namespace Engine::Crypto
{
Bytes Pbkdf2HmacSha1(ByteView password, ByteView salt, int iterations, size_t keyLength)
{
    if (iterations <= 0)
        throw ArgumentError("iterations", "[crypto] PBKDF2 needs at least one iteration, got " +
                                              std::to_string(iterations));
    // OpenSSL takes lengths as int, so larger values are refused before the casts below can change
    // them.
    if (keyLength == 0 || keyLength > INT_MAX)
        throw ArgumentError("keyLength", "[crypto] PBKDF2 key length must be 1.." + std::to_string(INT_MAX) +
                                             ", got " + std::to_string(keyLength));
    if (password.size() > INT_MAX || salt.size() > INT_MAX)
        throw ArgumentError("password", "[crypto] PBKDF2 password or salt too long");

    Bytes key(keyLength);
    // OpenSSL wants non-null pointers even for empty inputs.
    static const uint8_t empty = 0;
    const char* pass = password.empty() ? reinterpret_cast<const char*>(&empty)
                                        : reinterpret_cast<const char*>(password.data());
    const uint8_t* saltData = salt.empty() ? &empty : salt.data();
    if (PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), saltData, static_cast<int>(salt.size()),
                          iterations, EVP_sha1(), static_cast<int>(keyLength), key.data()) != 1)
        throw CryptoError("[crypto] PBKDF2-HMAC-SHA1 failed: " + LastOpenSslError());
    return key;
}
} // namespace Engine::Crypto
