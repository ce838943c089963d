/*
 * Hands out one persistent random id per data directory. DeviceId looks in the in-memory cache,
 * then in the stored file, and makes and saves a new id when neither gives a usable one. The cache
 * lookup and the file steps run under one mutex, so two threads asking at the same time cannot
 * each create an id.
 */
#include "app/DeviceId.h"

#include "app/DataDirectory.h"
#include "app/Files.h"
#include "core/Log.h"
#include "crypto/SecureRandom.h"

#include <map>
#include <mutex>

namespace Engine::App
{
namespace
{
constexpr const char* FILE_NAME = "device_id";
constexpr size_t MAX_LENGTH = 128;

std::mutex s_Mutex;
std::map<std::filesystem::path, std::string> s_Cache; // by data directory

std::string NewId()
{
    Crypto::Bytes b = Crypto::SecureRandomBytes(16);
    b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < b.size(); ++i)
    {
        // At two digits a byte, dashes before these bytes give groups of 8, 4, 4, 4 and 12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += digits[b[i] >> 4];
        id += digits[b[i] & 15];
    }
    return id;
}

// Any stored printable ASCII id is kept as it is: changing it would orphan enciphered files.
bool Usable(const std::string& id)
{
    if (id.empty() || id.size() > MAX_LENGTH)
        return false;
    // Where char is signed, bytes above 0x7f are negative and fail the first test, so non-ASCII
    // text is refused either way.
    for (char c : id)
        if (c < 0x21 || c > 0x7e)
            return false;
    return true;
}

std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

std::string DeviceId()
{
    std::filesystem::path dir = DataDirectory();
    std::lock_guard lock(s_Mutex);
    if (auto it = s_Cache.find(dir); it != s_Cache.end())
        return it->second;

    std::filesystem::path file = dir / FILE_NAME;
    std::string id;
    if (Files::Exists(file))
    {
        id = Trim(Files::ReadAllText(file));
        if (!Usable(id))
        {
            Log::Warning("[app] device id file " + file.string() +
                         " is damaged; a new id is made (data enciphered for the old one cannot be read)");
            id.clear();
        }
    }
    if (id.empty())
    {
        id = NewId();
        // Stored before it is cached: if the write throws, nothing is cached and the next call
        // starts over.
        Files::WriteAtomically(file, id + "\n");
        Log::Debug("[app] new device id stored in " + file.string());
    }
    s_Cache[dir] = id;
    return id;
}
} // namespace Engine::App
