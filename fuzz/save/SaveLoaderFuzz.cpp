// Feeds arbitrary save files to the profile loader. The first byte chooses the file: even, the
// rest is text enciphered for this device (so the JSON layer is reached); odd, the rest is the
// file's raw bytes. A load either fails, keeping the fresh profile and a backup equal to the
// file, or succeeds with a record that fits the libraries and saves and loads back the same.
// Built as a libFuzzer target (VOSTREL_FUZZ with clang), as a standalone replay tool, and into
// the data tests, which run it over the corpus in fuzz/save/corpus.
#include "app/DataDirectory.h"
#include "app/Files.h"
#include "app/Records.h"
#include "core/Log.h"
#include "crypto/AesCbc.h"
#include "crypto/SecureRandom.h"
#include "data/DataStore.h"
#include "data/EncryptedJsonSaver.h"
#include "data/SaveRecovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
using namespace Vostrel::Data;
namespace Files = Engine::Files;

constexpr int TANKS = 3;
constexpr int DECORATIONS = 4;

[[noreturn]] void Broken(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "save loader fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// One private data directory for the whole run, removed at exit.
const std::filesystem::path& DataFolder()
{
    static const std::filesystem::path folder = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-save-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Broken("cannot make a temporary folder", pattern);
        std::atexit([] { std::filesystem::remove_all(DataFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void ClearSaves()
{
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder()))
        if (entry.path().filename().string().rfind(JsonSaver::s_Filename, 0) == 0)
            std::filesystem::remove(entry.path());
}

std::string FileFor(const uint8_t* data, size_t size)
{
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        return rest;
    Engine::Crypto::Bytes iv = Engine::Crypto::SecureRandomBytes(16);
    Engine::Crypto::Bytes body = Engine::Crypto::AesCbcEncrypt(Engine::Crypto::AsBytes(rest),
                                                               EncryptedJsonSaver::DeriveDeviceKey(), iv);
    return Engine::Crypto::ToString(iv) + Engine::Crypto::ToString(body);
}

void CheckFits(DataStore data)
{
    if (static_cast<int>(data.unlockedTanks.size()) < TANKS ||
        static_cast<int>(data.decorations.size()) < DECORATIONS)
        Broken("a loaded profile is shorter than the libraries", Engine::Records::ToJson(data));
    if (data.selectedTank < 0 || data.selectedTank >= TANKS || data.selectedDecoration < 0 ||
        data.selectedDecoration >= DECORATIONS)
        Broken("a loaded profile selects outside the libraries", Engine::Records::ToJson(data));
    if (data.currency < 0)
        Broken("a loaded profile has negative gears", Engine::Records::ToJson(data));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Engine::App::SetDataDirectory(DataFolder());
    Engine::LogCapture quiet;
    ClearSaves();
    const std::string file = FileFor(data, size);
    const std::filesystem::path path = Engine::App::DataPath(JsonSaver::s_Filename);
    Files::WriteAtomically(path, file);

    EncryptedJsonSaver saver;
    DataStore profile = DataStore::NewProfile(TANKS, DECORATIONS);
    const std::string fresh = Engine::Records::ToJson(profile);
    if (!LoadOrSetAside(saver, profile))
    {
        if (Engine::Records::ToJson(profile) != fresh)
            Broken("a failed load changed the profile", Engine::Records::ToJson(profile));
        if (Files::Exists(path) || Files::ReadAllText(path.string() + ".bad") != file)
            Broken("a failed load did not keep the file as its backup", path.string());
        return 0;
    }
    profile.FitToLibraries(TANKS, DECORATIONS);
    CheckFits(profile);
    const std::string loaded = Engine::Records::ToJson(profile);
    saver.Save(profile);
    DataStore again;
    if (!saver.Load(again) || Engine::Records::ToJson(again) != loaded)
        Broken("a loaded profile does not save and load back the same", loaded);
    return 0;
}

#ifdef VOSTREL_FUZZ_STANDALONE
#include "../common/FuzzSupport.h"

int main(int argc, char** argv)
{
    return Engine::Fuzz::ReplayMain(
        argc, argv, "save_loader_replay",
        "Feeds each file to the profile loader as a save file (first byte even: the rest "
        "is enciphered for this device; odd: raw bytes); aborts on a broken invariant.");
}
#endif
