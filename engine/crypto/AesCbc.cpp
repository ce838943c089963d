/*
 * Streams AES-256-CBC through OpenSSL in 16 KiB chunks. CipherContext owns the OpenSSL context and
 * is used by both directions: the encryptor pushes each chunk through it to the output stream,
 * while the decryptor pulls chunks from the input into m_Pending and hands them out from there.
 * Update may be called many times, then Final once, because the cipher carries chaining state and
 * unfinished blocks between calls. The one-shot functions run these classes over in-memory
 * streams.
 */
#include "crypto/AesCbc.h"

#include "core/Errors.h"
#include "crypto/CryptoError.h"
#include "crypto/OpenSslError.h"

#include <algorithm>
#include <istream>
#include <openssl/evp.h>
#include <ostream>
#include <sstream>

namespace Engine::Crypto
{
namespace
{
// Bounds the working buffers and keeps each length well within the int that the EVP calls take.
constexpr size_t CHUNK_BYTES = 16 * 1024;
constexpr size_t BLOCK_BYTES = 16;
} // namespace

// Owns one EVP context for one message in one direction. The constructor checks the key and IV
// sizes first, since OpenSSL receives bare pointers and would read past a short buffer.
class CipherContext
{
public:
    CipherContext(ByteView key, ByteView iv, Padding padding, bool encrypt) : m_Encrypt(encrypt)
    {
        if (key.size() != AES256_KEY_BYTES)
            throw ArgumentError("key", "[crypto] AES-256 needs a 32-byte key, got " +
                                           std::to_string(key.size()) + " bytes");
        if (iv.size() != AES_IV_BYTES)
            throw ArgumentError("iv", "[crypto] AES-CBC needs a 16-byte initialisation vector, got " +
                                          std::to_string(iv.size()) + " bytes");
        m_Ctx = EVP_CIPHER_CTX_new();
        if (!m_Ctx)
            throw CryptoError("[crypto] cannot create a cipher context: " + LastOpenSslError());
        int ok = encrypt ? EVP_EncryptInit_ex(m_Ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data())
                         : EVP_DecryptInit_ex(m_Ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
        if (ok != 1)
        {
            // The destructor does not run when a constructor throws, so the context has to be
            // freed here.
            EVP_CIPHER_CTX_free(m_Ctx);
            throw CryptoError("[crypto] cannot set up AES-256-CBC: " + LastOpenSslError());
        }
        // With padding off, Final adds and strips nothing and fails if a partial block is left
        // over.
        EVP_CIPHER_CTX_set_padding(m_Ctx, padding == Padding::Pkcs7 ? 1 : 0);
    }
    ~CipherContext() { EVP_CIPHER_CTX_free(m_Ctx); }
    // A copy would hold the same raw context and free it twice.
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;

    // Appends the output for `size` input bytes to `out`.
    void Update(const uint8_t* data, size_t size, Bytes& out)
    {
        size_t start = out.size();
        // Output can exceed the input by bytes held from earlier calls, so a spare block is
        // reserved. Enciphering 20 bytes writes 16 and holds 4; a further 12 bytes then release
        // another 16.
        out.resize(start + size + BLOCK_BYTES);
        int written = 0;
        int ok = m_Encrypt
                     ? EVP_EncryptUpdate(m_Ctx, out.data() + start, &written, data, static_cast<int>(size))
                     : EVP_DecryptUpdate(m_Ctx, out.data() + start, &written, data, static_cast<int>(size));
        if (ok != 1)
            throw CryptoError("[crypto] AES-256-CBC failed: " + LastOpenSslError());
        // Cuts the buffer back to the bytes really produced, which may be none.
        out.resize(start + static_cast<size_t>(written));
    }

    // Returns false when the final block is refused (bad padding or a partial block).
    bool Final(Bytes& out)
    {
        size_t start = out.size();
        out.resize(start + BLOCK_BYTES);
        int written = 0;
        int ok = m_Encrypt ? EVP_EncryptFinal_ex(m_Ctx, out.data() + start, &written)
                           : EVP_DecryptFinal_ex(m_Ctx, out.data() + start, &written);
        // On refusal the buffer returns to its earlier length, so no bytes of a rejected block are
        // kept.
        out.resize(start + (ok == 1 ? static_cast<size_t>(written) : 0));
        return ok == 1;
    }

private:
    EVP_CIPHER_CTX* m_Ctx = nullptr;
    bool m_Encrypt;
};

AesCbcEncryptor::AesCbcEncryptor(std::ostream& out, ByteView key, ByteView iv, Padding padding)
    : m_Out(out), m_Context(std::make_unique<CipherContext>(key, iv, padding, true))
{
}

AesCbcEncryptor::~AesCbcEncryptor() = default;

void AesCbcEncryptor::Write(ByteView data)
{
    if (m_Finished)
        throw InvalidOperationError("[crypto] write after the encryptor was finished");
    Bytes buffer;
    // Empty data skips the loop, so nothing reaches the cipher or the stream.
    for (size_t offset = 0; offset < data.size(); offset += CHUNK_BYTES)
    {
        size_t n = std::min(CHUNK_BYTES, data.size() - offset);
        buffer.clear();
        m_Context->Update(data.data() + offset, n, buffer);
        Put(buffer.data(), buffer.size());
    }
}

void AesCbcEncryptor::Finish()
{
    if (m_Finished)
        throw InvalidOperationError("[crypto] the encryptor was already finished");
    // Set before the work so that a Finish that throws cannot be repeated and no later Write can
    // reach the used-up context.
    m_Finished = true;
    Bytes last;
    // With PKCS#7 this yields a block even when the data already fills whole blocks: 16 bytes in
    // give 32 out, and empty input gives 16.
    if (!m_Context->Final(last))
        throw CryptoError(
            "[crypto] cannot finish AES-256-CBC: the data is not a whole number of 16-byte blocks (" +
            LastOpenSslError() + ")");
    Put(last.data(), last.size());
    m_Out.flush();
    // Buffered output may fail only at the flush, so the stream is checked again after it.
    if (!m_Out)
        throw CryptoError("[crypto] flushing the enciphered output failed");
}

void AesCbcEncryptor::Put(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    m_Out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!m_Out)
        throw CryptoError("[crypto] writing the enciphered output failed");
}

AesCbcDecryptor::AesCbcDecryptor(std::istream& in, ByteView key, ByteView iv, Padding padding)
    : m_In(in), m_Context(std::make_unique<CipherContext>(key, iv, padding, false))
{
}

AesCbcDecryptor::~AesCbcDecryptor() = default;

size_t AesCbcDecryptor::Read(std::span<uint8_t> out)
{
    size_t copied = 0;
    while (copied < out.size())
    {
        // m_Pending is used up here, so either the input has ended or another chunk is needed. A
        // refill can leave it empty, as the cipher holds back the last block while padding is on;
        // hence the loop tests again instead of copying.
        if (m_PendingPos == m_Pending.size())
        {
            if (m_Done)
                break;
            Refill();
            continue;
        }
        size_t n = std::min(out.size() - copied, m_Pending.size() - m_PendingPos);
        std::copy_n(m_Pending.begin() + static_cast<std::ptrdiff_t>(m_PendingPos), n,
                    out.begin() + static_cast<std::ptrdiff_t>(copied));
        m_PendingPos += n;
        copied += n;
    }
    return copied;
}

Bytes AesCbcDecryptor::ReadAll()
{
    Bytes all;
    uint8_t chunk[CHUNK_BYTES];
    // Read gives 0 only at the end. If the final block is refused, the exception drops what was
    // gathered in `all`.
    while (size_t n = Read(chunk))
        all.insert(all.end(), chunk, chunk + n);
    return all;
}

void AesCbcDecryptor::Refill()
{
    m_Pending.clear();
    m_PendingPos = 0;
    uint8_t chunk[CHUNK_BYTES];
    m_In.read(reinterpret_cast<char*>(chunk), sizeof chunk);
    // A short last chunk sets failbit as well as eofbit, so the byte count and bad() are examined
    // rather than the stream's overall state.
    std::streamsize got = m_In.gcount();
    if (m_In.bad())
        throw CryptoError("[crypto] reading the enciphered input failed");
    if (got > 0)
        m_Context->Update(chunk, static_cast<size_t>(got), m_Pending);
    // When the input length is an exact multiple of the chunk size, the end shows up on the next
    // read with zero bytes, and Final still runs then.
    if (m_In.eof())
    {
        m_Done = true;
        if (!m_Context->Final(m_Pending))
        {
            // Also discards the bytes Update just produced from this last chunk, so they are not
            // handed out.
            m_Pending.clear();
            LastOpenSslError(); // clear the queue; the cause is one of the two below
            throw CryptoError("[crypto] cannot decipher: wrong key, or the data is damaged or truncated");
        }
    }
}

Bytes AesCbcEncrypt(ByteView plaintext, ByteView key, ByteView iv, Padding padding)
{
    std::ostringstream out(std::ios::binary);
    AesCbcEncryptor encryptor(out, key, iv, padding);
    encryptor.Write(plaintext);
    // Has to come before the string is taken, or the last block would be missing.
    encryptor.Finish();
    std::string s = std::move(out).str();
    return Bytes(s.begin(), s.end());
}

Bytes AesCbcDecrypt(ByteView ciphertext, ByteView key, ByteView iv, Padding padding)
{
    std::istringstream in(ToString(ciphertext), std::ios::binary);
    AesCbcDecryptor decryptor(in, key, iv, padding);
    // Empty ciphertext throws under PKCS#7, which needs at least one block, but gives an empty
    // result with padding off.
    return decryptor.ReadAll();
}
} // namespace Engine::Crypto
