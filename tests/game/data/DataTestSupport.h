#pragma once
// Shared by the profile tests: a data directory of its own per test, and save files written
// the way another program (or a damaged disk) would leave them.
#include "app/DataDirectory.h"
#include "app/Files.h"
#include "crypto/AesCbc.h"
#include "crypto/SecureRandom.h"
#include "data/EncryptedJsonSaver.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace Vostrel::Testing
{
class ScopedDataDirectory
{
public:
    explicit ScopedDataDirectory(const std::string& name = "data") : m_Path(m_Root.path() / name)
    {
        Engine::App::SetDataDirectory(m_Path);
    }
    ~ScopedDataDirectory() { Engine::App::SetDataDirectory({}); }
    const std::filesystem::path& path() const { return m_Path; }
    // Points the data directory at another folder under the same root (another device).
    void SwitchTo(const std::string& name)
    {
        m_Path = m_Root.path() / name;
        Engine::App::SetDataDirectory(m_Path);
    }

private:
    Engine::Testing::TempDir m_Root;
    std::filesystem::path m_Path;
};

inline std::filesystem::path SaveFile()
{
    return Engine::App::DataPath(Data::JsonSaver::s_Filename);
}

// The save file as this device's saver would write `json`.
inline std::string EncipherForThisDevice(const std::string& json)
{
    Engine::Crypto::Bytes iv = Engine::Crypto::SecureRandomBytes(16);
    Engine::Crypto::Bytes body = Engine::Crypto::AesCbcEncrypt(
        Engine::Crypto::AsBytes(json), Data::EncryptedJsonSaver::DeriveDeviceKey(), iv);
    return Engine::Crypto::ToString(iv) + Engine::Crypto::ToString(body);
}

inline void WriteSaveFile(const std::string& bytes)
{
    Engine::Files::WriteAtomically(SaveFile(), bytes);
}
} // namespace Vostrel::Testing
