// The pieces a saved profile is made of, put together on a real file: an atomic file,
// a fresh vector, a key derived from the device id, the enciphered compact JSON.
#include "TempDir.h"
#include "app/AtomicFile.h"
#include "app/DataDirectory.h"
#include "app/DeviceId.h"
#include "app/Files.h"
#include "app/Records.h"
#include "crypto/AesCbcStreams.h"
#include "crypto/CryptoError.h"
#include "crypto/Pbkdf2.h"
#include "crypto/SecureRandom.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace Engine;

namespace
{
// The initial values double as evidence: a failed load must leave a fresh record holding exactly
// these.
struct Record
{
    int currency = 0;
    std::string playerName = "Player";
    static void Reflect(Fields<Record>& f)
    {
        f.Field("currency", &Record::currency).Field("playerName", &Record::playerName);
    }
};

const std::string SALT = "0123456789abcdef0123456789abcdef";

// Derives a 32-byte key, the AES-256 size, with 1000 rounds. Salt and rounds are fixed, so the
// device id alone decides the key, and Save and Load can each derive it without storing it.
Crypto::Bytes DeviceKey()
{
    return Crypto::Pbkdf2HmacSha1(Crypto::AsBytes(App::DeviceId()), Crypto::AsBytes(SALT), 1000, 32);
}

// Writes the 16-byte vector in the clear, then the enciphered JSON. Load needs the vector before
// it can decipher anything, so it must come first. An exception on the way skips Commit and leaves
// the old file in place.
void Save(const std::filesystem::path& path, const Record& record)
{
    Files::AtomicFile file(path);
    Crypto::Bytes iv = Crypto::SecureRandomBytes(16);
    file.stream().write(reinterpret_cast<const char*>(iv.data()), 16);
    Crypto::AesCbcOutputStream out(file.stream(), DeviceKey(), iv);
    out << Records::ToJson(record);
    // CBC output is complete only once the last padded block is written, so the cipher stream must
    // be closed before the file is committed.
    out.Close();
    file.Commit();
}

// Returns false only for a missing file, leaving the record alone; a damaged or foreign file
// throws instead.
bool Load(const std::filesystem::path& path, Record& record)
{
    if (!Files::Exists(path))
        return false;
    std::ifstream file(path, std::ios::binary);
    Crypto::Bytes iv(16);
    file.read(reinterpret_cast<char*>(iv.data()), 16);
    // A short read does not throw by itself, so the byte count is checked before the vector is
    // used.
    if (file.gcount() != 16)
        throw Crypto::CryptoError("file shorter than its vector");
    Crypto::AesCbcInputStream in(file, DeviceKey(), iv);
    // The extra parentheses stop this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Records::FromJsonOverwrite(std::string_view(text), record, path.filename().string());
    return true;
}
} // namespace

TEST(EncipheredFile, RoundTripsAndFailsCleanlyOnAnotherDevice)
{
    ScopedDataDirectory data;
    const std::filesystem::path path = App::DataPath("vostrel.sav");
    Record defaults;
    EXPECT_FALSE(Load(path, defaults));

    Record saved{120, "Ana"};
    Save(path, saved);
    const std::string first = Files::ReadAllText(path);
    Save(path, saved);
    const std::string second = Files::ReadAllText(path);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second); // a fresh vector every time
    // The JSON here is 35 bytes, which pads to 48; with the vector the file is 64 bytes.
    EXPECT_EQ((first.size() - 16) % 16, 0u);

    Record loaded;
    ASSERT_TRUE(Load(path, loaded));
    EXPECT_EQ(loaded.currency, 120);
    EXPECT_EQ(loaded.playerName, "Ana");

    // Another device: same file, another id, so another key.
    const std::string fileBytes = Files::ReadAllText(path);
    // Redirects DataPath to a second folder, so the bytes had to be read from the first path
    // before this point.
    ScopedDataDirectory otherDevice;
    Files::WriteAtomically(App::DataPath("vostrel.sav"), fileBytes);
    Record untouched;
    // A wrong key may show up while deciphering or only when the resulting text is parsed, hence
    // the broad exception type.
    EXPECT_THROW(Load(App::DataPath("vostrel.sav"), untouched), std::exception);
    EXPECT_EQ(untouched.currency, 0);
    EXPECT_EQ(untouched.playerName, "Player");
}

TEST(EncipheredFile, AnAbandonedSaveKeepsThePreviousFile)
{
    TempDir dir;
    const std::filesystem::path path = dir.path() / "vostrel.sav";
    Files::WriteAtomically(path, std::string_view("previous"));
    {
        // Leaving the scope without Commit must discard what was written and keep the target
        // untouched.
        Files::AtomicFile file(path);
        file.stream() << "half of a new file";
        // no Commit: an exception or an early return
    }
    EXPECT_EQ(Files::ReadAllText(path), "previous");
    {
        Files::AtomicFile file(path);
        file.stream() << "new";
        file.Commit();
        // Commit ends the writer's life: the stream refuses further output and a second Commit
        // throws, so late data can't reach the finished file.
        file.stream() << "too late";
        EXPECT_FALSE(file.stream().good());
        EXPECT_THROW(file.Commit(), InvalidOperationError);
    }
    EXPECT_EQ(Files::ReadAllText(path), "new");
    // One entry means that neither the abandoned nor the committed write left a temporary file.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1);
}
