#pragma once
// Internal: OpenSSL's error queue as text.
#include <string>

namespace Engine::Crypto
{
// Drains OpenSSL's error queue; "no detail" when it is empty.
std::string LastOpenSslError();
} // namespace Engine::Crypto
