#pragma once
// The save file enciphered with a key bound to this device: a fresh 16-byte vector in clear,
// then AES-256-CBC (PKCS#7) of the JSON text. The key is PBKDF2-HMAC-SHA1 of the device id
// with s_Salt, derived on every read and write and never kept.
#include "crypto/Bytes.h"
#include "data/JsonSaver.h"

#include <array>
#include <cstdint>

namespace Vostrel::Data
{
class EncryptedJsonSaver : public JsonSaver
{
public:
    // Not a secret: a PBKDF2 salt only has to be fixed. Changing it makes every earlier save unreadable.
    static constexpr std::array<uint8_t, 32> s_Salt = {
        0x56, 0x6f, 0x73, 0x74, 0x72, 0x65, 0x6c, 0x2d, 0x9e, 0x31, 0xc4, 0x5a, 0x07, 0xd2, 0x6b, 0xe8,
        0x13, 0xa7, 0x4f, 0x90, 0x2c, 0xb5, 0x68, 0xf1, 0x3d, 0x86, 0x0e, 0x59, 0xca, 0x24, 0x7b, 0xe3};
    static constexpr int KEY_ITERATIONS = 1000;
    static constexpr size_t KEY_BYTES = 32;
    static constexpr size_t IV_BYTES = 16;

    // The device key, as every read and write derives it.
    static Engine::Crypto::Bytes DeriveDeviceKey();

protected:
    std::unique_ptr<Writer> GetWriteStream() override;
    std::unique_ptr<Reader> GetReadStream() override;

private:
    static Engine::Crypto::Bytes GetUniqueDeviceBytes();
};
} // namespace Vostrel::Data
