#pragma once
#include <stdexcept>
#include <string>

namespace Engine::Crypto
{
// A cipher, key derivation or random source failed, or enciphered data is damaged
// or was written with another key.
class CryptoError : public std::runtime_error
{
public:
    explicit CryptoError(const std::string& message) : std::runtime_error(message) {}
};
} // namespace Engine::Crypto
