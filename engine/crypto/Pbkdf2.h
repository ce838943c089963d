#pragma once
#include "crypto/Bytes.h"

namespace Engine::Crypto
{
// PBKDF2 with HMAC-SHA1 (RFC 2898). Throws ArgumentError for a non-positive
// iteration count or a zero key length, CryptoError if OpenSSL refuses.
Bytes Pbkdf2HmacSha1(ByteView password, ByteView salt, int iterations, size_t keyLength);
} // namespace Engine::Crypto
