#pragma once
// AES-256 in CBC mode over standard streams, in chunks, so a whole file never
// has to sit in memory twice.
#include "crypto/Bytes.h"

#include <iosfwd>
#include <memory>

namespace Engine::Crypto
{
constexpr size_t AES256_KEY_BYTES = 32;
constexpr size_t AES_IV_BYTES = 16;

enum class Padding
{
    Pkcs7,
    None, // the input must be a whole number of 16-byte blocks
};

class CipherContext;

// Enciphers what is written and passes it to the output stream. Finish() writes the
// last (padded) block; an encryptor dropped without Finish() leaves the output short.
class AesCbcEncryptor
{
public:
    // key: 32 bytes, iv: 16 bytes, else ArgumentError. The stream must outlive the encryptor.
    AesCbcEncryptor(std::ostream& out, ByteView key, ByteView iv, Padding padding = Padding::Pkcs7);
    ~AesCbcEncryptor();
    AesCbcEncryptor(const AesCbcEncryptor&) = delete;
    AesCbcEncryptor& operator=(const AesCbcEncryptor&) = delete;

    void Write(ByteView data);
    void Write(std::string_view text) { Write(AsBytes(text)); }
    // Writes the final block and flushes the stream. Throws CryptoError without padding
    // when the input was not a whole number of blocks, or when the stream failed.
    void Finish();
    bool isFinished() const { return m_Finished; }

private:
    void Put(const uint8_t* data, size_t size);

    std::ostream& m_Out;
    std::unique_ptr<CipherContext> m_Context;
    bool m_Finished = false;
};

// Reads enciphered data from the input stream up to its end and returns the plain bytes.
// The padding is checked when the end is reached: a wrong key, a damaged or a truncated
// input then throws CryptoError (data already returned must then be discarded).
class AesCbcDecryptor
{
public:
    AesCbcDecryptor(std::istream& in, ByteView key, ByteView iv, Padding padding = Padding::Pkcs7);
    ~AesCbcDecryptor();
    AesCbcDecryptor(const AesCbcDecryptor&) = delete;
    AesCbcDecryptor& operator=(const AesCbcDecryptor&) = delete;

    // Fills up to out.size() bytes; returns 0 only at the end.
    size_t Read(std::span<uint8_t> out);
    // Everything up to the end; nothing is returned unless the whole input deciphers.
    Bytes ReadAll();
    bool atEnd() const { return m_Done && m_PendingPos == m_Pending.size(); }

private:
    void Refill();

    std::istream& m_In;
    std::unique_ptr<CipherContext> m_Context;
    Bytes m_Pending;
    size_t m_PendingPos = 0;
    bool m_Done = false;
};

// One-shot forms of the two streams.
Bytes AesCbcEncrypt(ByteView plaintext, ByteView key, ByteView iv, Padding padding = Padding::Pkcs7);
Bytes AesCbcDecrypt(ByteView ciphertext, ByteView key, ByteView iv, Padding padding = Padding::Pkcs7);
} // namespace Engine::Crypto
