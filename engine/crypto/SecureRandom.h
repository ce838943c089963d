#pragma once
#include "crypto/Bytes.h"

namespace Engine::Crypto
{
// n bytes from the operating system's cryptographically secure source (OpenSSL RAND_bytes).
Bytes SecureRandomBytes(size_t n);
} // namespace Engine::Crypto
