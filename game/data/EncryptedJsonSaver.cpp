/*
 * Replaces the two stream operations of JsonSaver with enciphering ones, so its Save and Load work
 * unchanged on plain text. Writing puts a fresh random vector at the start of an atomic file and
 * sends the text through the cipher stream after it. Reading takes the vector off the front and
 * deciphers the rest. Both sides derive the key anew from the device id, so a file written under
 * one id cannot be read under another.
 */
#include "data/EncryptedJsonSaver.h"

#include "app/AtomicFile.h"
#include "app/DeviceId.h"
#include "app/Files.h"
#include "crypto/AesCbcStreams.h"
#include "crypto/CryptoError.h"
#include "crypto/Pbkdf2.h"
#include "crypto/SecureRandom.h"

#include <fstream>

namespace Vostrel::Data
{
namespace
{
using Engine::Crypto::Bytes;

class EncipheringWriter : public JsonSaver::Writer
{
public:
    EncipheringWriter(const std::filesystem::path& path, const Bytes& key, const Bytes& iv)
        : m_File(path), m_Cipher(WriteVector(m_File, iv), key, iv)
    {
    }
    std::ostream& stream() override { return m_Cipher; }
    void Close() override
    {
        // The order matters: committing first would put a file without its last cipher block in
        // place of the old save.
        m_Cipher.Close(); // the final padded block
        m_File.Commit();
    }

private:
    // Runs while m_Cipher's constructor arguments are evaluated, so the vector is in the file
    // before any cipher output can follow it.
    static std::ostream& WriteVector(Engine::Files::AtomicFile& file, const Bytes& iv)
    {
        file.stream().write(reinterpret_cast<const char*>(iv.data()),
                            static_cast<std::streamsize>(iv.size()));
        return file.stream();
    }

    // Must stay declared before m_Cipher: members are built in declaration order and the cipher
    // writes into this file's stream. They are destroyed in reverse, so the stream outlives the
    // cipher.
    Engine::Files::AtomicFile m_File;
    Engine::Crypto::AesCbcOutputStream m_Cipher;
};

class DecipheringReader : public JsonSaver::Reader
{
public:
    DecipheringReader(const std::filesystem::path& path, const Bytes& key)
        : m_File(Open(path)), m_Cipher(m_File, key, ReadVector(m_File))
    {
    }
    std::istream& stream() override { return m_Cipher; }

private:
    static std::ifstream Open(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            throw Engine::Files::FileError(path, "cannot be opened for reading");
        return file;
    }
    // Leaves the file positioned at the first cipher block, where m_Cipher starts reading. A file
    // of 10 bytes gives a gcount of 10 instead of 16 and throws.
    static Bytes ReadVector(std::ifstream& file)
    {
        Bytes iv(EncryptedJsonSaver::IV_BYTES);
        file.read(reinterpret_cast<char*>(iv.data()), static_cast<std::streamsize>(iv.size()));
        if (file.gcount() != static_cast<std::streamsize>(iv.size()))
            throw Engine::Crypto::CryptoError("the file is shorter than its 16-byte vector");
        return iv;
    }

    // Declared before m_Cipher for the same reason as in the writer: the cipher reads from it.
    std::ifstream m_File;
    Engine::Crypto::AesCbcInputStream m_Cipher;
};
} // namespace

Bytes EncryptedJsonSaver::GetUniqueDeviceBytes()
{
    // ASCII, one byte per character; anything else would read as '?'.
    Bytes bytes;
    for (char c : Engine::App::DeviceId())
        bytes.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<uint8_t>(c) : uint8_t('?'));
    return bytes;
}

Bytes EncryptedJsonSaver::DeriveDeviceKey()
{
    return Engine::Crypto::Pbkdf2HmacSha1(GetUniqueDeviceBytes(), s_Salt, KEY_ITERATIONS, KEY_BYTES);
}

std::unique_ptr<JsonSaver::Writer> EncryptedJsonSaver::GetWriteStream()
{
    const std::filesystem::path path = GetSaveFilename();
    const Bytes key = DeriveDeviceKey();
    // A new vector for each write makes two saves of the same profile differ under the same key.
    const Bytes iv = Engine::Crypto::SecureRandomBytes(IV_BYTES);
    return std::make_unique<EncipheringWriter>(path, key, iv);
}

std::unique_ptr<JsonSaver::Reader> EncryptedJsonSaver::GetReadStream()
{
    const std::filesystem::path path = GetSaveFilename();
    const Bytes key = DeriveDeviceKey();
    return std::make_unique<DecipheringReader>(path, key);
}
} // namespace Vostrel::Data
