// One save of a full profile, step by step: serialise, derive the device key (PBKDF2, 1000
// iterations), encipher, write atomically; then the whole save with the data directory in
// memory (/dev/shm) and on the test disk. Each step is timed against the raw library doing the
// same work in the same run (nlohmann by hand, OpenSSL PBKDF2 and EVP AES, open/write/fsync/rename)
// and reports ratio_to_raw.
#include "app/AtomicFile.h"
#include "app/DataDirectory.h"
#include "app/DeviceId.h"
#include "app/Records.h"
#include "crypto/AesCbcStreams.h"
#include "crypto/SecureRandom.h"
#include "data/DataStore.h"
#include "data/EncryptedJsonSaver.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <openssl/evp.h>
#include <sstream>
#include <unistd.h>

namespace
{
using namespace Vostrel::Data;
using Clock = std::chrono::steady_clock;

// A well-played profile: 8 tanks, 12 decorations with colours, 30 levels, a few maps.
DataStore FullProfile()
{
    // The loops below fill the vectors at the lengths NewProfile gave them. With 8 tanks, indices
    // 0, 2, 4 and 6 come out unlocked.
    DataStore data = DataStore::NewProfile(8, 12);
    data.currency = 123456;
    data.playerName = "Commander Zdeňka";
    for (size_t i = 0; i < data.unlockedTanks.size(); ++i)
        data.unlockedTanks[i] = i % 2 == 0;
    // Each decoration offers four colours, so i % 4 always stays inside the list: decoration 5
    // selects index 1.
    for (size_t i = 0; i < data.decorations.size(); ++i)
        data.decorations[i] = DecorationData{true, {0, 1, 2, 3}, static_cast<int>(i % 4)};
    for (int level = 0; level < 30; ++level)
        data.GetLevelData("Level" + std::to_string(level)).objectivesAchieved = {true, false, true, true,
                                                                                 false};
    data.unlockedMultiplayerMaps = {"Desert", "Snowfield", "Harbour", "Factory"};
    data.tempUnlockDate = 134'000'000'000'000'000LL;
    data.tempUnlockId = "scout";
    return data;
}

// The same JSON built by hand with nlohmann, the raw anchor of serialisation.
std::string RawJson(const DataStore& d)
{
    // The ratio is fair only while this object carries the same fields as the engine's own
    // serialiser, so a field added to the save belongs here too.
    Engine::Json j;
    j["selectedTank"] = d.selectedTank;
    j["selectedDecoration"] = d.selectedDecoration;
    j["currency"] = d.currency;
    j["unlockedTanks"] = d.unlockedTanks;
    j["playerName"] = d.playerName;
    Engine::Json decorations = Engine::Json::array();
    for (const DecorationData& e : d.decorations)
        decorations.push_back({{"unlocked", e.unlocked},
                               {"availableColours", e.availableColours},
                               {"selectedColourIndex", e.selectedColourIndex}});
    // Moving hands the finished array over; a deep copy here would slow the anchor and flatter the
    // ratio.
    j["decorations"] = std::move(decorations);
    Engine::Json levels = Engine::Json::array();
    for (const LevelData& level : d.GetAllLevelData())
        levels.push_back({{"id", level.id}, {"objectivesAchieved", level.objectivesAchieved}});
    j["levels"] = std::move(levels);
    const SettingsData& s = d.settingsData;
    j["settingsData"] = {{"musicVolume", s.musicVolume},
                         {"sfxVolume", s.sfxVolume},
                         {"masterVolume", s.masterVolume},
                         {"thumbstickSize", s.thumbstickSize},
                         {"isLeftyMode", s.isLeftyMode}};
    j["unlockedMultiplayerMaps"] = d.unlockedMultiplayerMaps;
    j["tempUnlockDate"] = d.tempUnlockDate;
    j["tempUnlockId"] = d.tempUnlockId;
    j["tempUnlockColour"] = d.tempUnlockColour;
    return j.dump();
}

// Mean seconds per call of `work` over `calls` calls.
double MeanSeconds(int calls, const std::function<void()>& work)
{
    // The call through std::function is timed too, as it is for the measured step, so both sides
    // carry that overhead. calls must be above zero because it divides the total.
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        work();
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

// Runs the measured step as the benchmark loop, then the raw anchor as many times, and reports both.
void MeasureAgainstRaw(benchmark::State& state, const std::function<void()>& step,
                       const std::function<void()>& raw)
{
    // The benchmark library picks how often the loop runs, so the calls are counted here to let
    // the raw side repeat the same number.
    int calls = 0;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        step();
        ++calls;
    }
    // max keeps the division defined if the loop never ran a step.
    const double ours = std::chrono::duration<double>(Clock::now() - start).count() / std::max(calls, 1);
    // The anchor runs after the loop has ended, so the time the library itself reports covers the
    // step alone.
    const double anchor = MeanSeconds(std::max(calls, 1), raw);
    state.counters["ours_us"] = ours * 1e6;
    state.counters["raw_us"] = anchor * 1e6;
    // A step of 300 us against an anchor of 200 us gives 1.5. An anchor of zero reports 0 instead
    // of dividing by it.
    state.counters["ratio_to_raw"] = anchor > 0 ? ours / anchor : 0;
}

// key must have room for 32 bytes. SHA-1 yields 20 bytes a block, so 32 bytes take two blocks,
// each with its own 1000 iterations.
void RawPbkdf2(const std::string& password, uint8_t* key)
{
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                           EncryptedJsonSaver::s_Salt.data(),
                           static_cast<int>(EncryptedJsonSaver::s_Salt.size()), 1000, 32, key);
}

// Expects a 32-byte key and a 16-byte IV. The padding adds 1 to 16 bytes, which is why the buffer
// has 16 to spare: 100 bytes of text reserve 116, Update writes 96, Final writes 16, and the
// result is cut to 112.
std::string RawEncipher(const std::string& text, const uint8_t* key, const uint8_t* iv)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::string out(text.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t*>(out.data()), &n,
                      reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    // The last padded block has to land right behind the n bytes Update wrote, not at the end of
    // the buffer.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<uint8_t*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

// The temporary file sits beside the target so that rename stays within one filesystem and swaps
// the file in one step. fsync comes before the rename, so the final name is not given to data
// still waiting to reach the disk. A short write counts as a failure and aborts the run, since an
// anchor that did less work would spoil the ratio.
void RawAtomicWrite(const std::filesystem::path& target, const std::string& bytes)
{
    const std::string temporary = target.string() + ".raw";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    ::rename(temporary.c_str(), target.c_str());
}

// Any word other than "memory" selects the system's temp folder.
std::filesystem::path Folder(const char* where)
{
    return std::string(where) == "memory" ? std::filesystem::path("/dev/shm")
                                          : std::filesystem::temp_directory_path();
}

// A data directory of its own under /dev/shm or the test disk's temp folder.
class BenchDataDirectory
{
public:
    // The data directory is set through a free function, not per object, so only one of these
    // should be alive at a time.
    explicit BenchDataDirectory(const std::filesystem::path& parent)
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (parent / "vostrel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_Path = pattern;
        Engine::App::SetDataDirectory(m_Path);
    }
    ~BenchDataDirectory()
    {
        // The setting is cleared first so that it does not name a folder that has just been
        // deleted.
        Engine::App::SetDataDirectory({});
        std::filesystem::remove_all(m_Path);
    }
    const std::filesystem::path& path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// The profile is built before the timing starts. text outlives the loop so that the size of the
// last JSON can be reported.
void Serialise(benchmark::State& state)
{
    DataStore data = FullProfile();
    std::string text;
    MeasureAgainstRaw(
        state, [&] { benchmark::DoNotOptimize(text = Engine::Records::ToJson(data)); },
        [&] { benchmark::DoNotOptimize(RawJson(data)); });
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(Serialise)->Unit(benchmark::kMicrosecond);

// The password is fetched once, outside the timing, so the anchor is PBKDF2 alone. DeriveDeviceKey
// takes no arguments, so whatever it does to find its inputs counts towards the step.
void KeyDerivation(benchmark::State& state)
{
    BenchDataDirectory data(Folder("memory"));
    const std::string password = Engine::App::DeviceId();
    uint8_t key[32];
    MeasureAgainstRaw(
        state, [&] { benchmark::DoNotOptimize(EncryptedJsonSaver::DeriveDeviceKey()); },
        [&] { RawPbkdf2(password, key); });
}
BENCHMARK(KeyDerivation)->Unit(benchmark::kMicrosecond);

void Encipher(benchmark::State& state)
{
    DataStore data = FullProfile();
    const std::string text = Engine::Records::ToJson(data);
    // 32 bytes make an AES-256 key and 16 an IV of one block. Both sides use the same pair, so
    // they encipher identical input.
    const Engine::Crypto::Bytes key(32, 7), iv = Engine::Crypto::SecureRandomBytes(16);
    MeasureAgainstRaw(
        state,
        [&]
        {
            std::ostringstream sink;
            Engine::Crypto::AesCbcOutputStream out(sink, key, iv);
            out << text;
            // CBC can pad its last block only once the input is known to have ended, so Close has
            // to come before the sink is read.
            out.Close();
            benchmark::DoNotOptimize(sink.str());
        },
        [&] { benchmark::DoNotOptimize(RawEncipher(text, key.data(), iv.data())); });
}
BENCHMARK(Encipher)->Unit(benchmark::kMicrosecond);

void AtomicWrite(benchmark::State& state, const char* where)
{
    BenchDataDirectory data(Folder(where));
    DataStore profile = FullProfile();
    // Mimics the size of a save: 16 bytes for the IV, the JSON, and one block for padding. For
    // 5000 bytes of JSON this makes 5032, where a real IV and ciphertext would take 16 + 5008 =
    // 5024.
    const std::string bytes = std::string(16, 'v') + Engine::Records::ToJson(profile) + std::string(16, 'p');
    const std::filesystem::path target = data.path() / "vostrel.sav";
    MeasureAgainstRaw(
        state,
        [&]
        {
            // A new AtomicFile for each call puts opening, writing and committing all inside the
            // timing, matching what RawAtomicWrite does. The raw side writes raw.sav, so neither
            // replaces the other's file.
            Engine::Files::AtomicFile file(target);
            file.stream() << bytes;
            file.Commit();
        },
        [&] { RawAtomicWrite(data.path() / "raw.sav", bytes); });
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK_CAPTURE(AtomicWrite, memory, "memory")->Unit(benchmark::kMicrosecond);
// The second argument names the case and the third is passed as where. Fixing the iterations at
// 100 also fixes the anchor at 100 calls, each with its own fsync.
BENCHMARK_CAPTURE(AtomicWrite, test_disk, "disk")->Unit(benchmark::kMicrosecond)->Iterations(100);

// The whole save against the sum of the raw steps.
void SaveData(benchmark::State& state, const char* where)
{
    // Declared before the saver and destroyed after it, so the folder exists for as long as
    // anything may write to it.
    BenchDataDirectory data(Folder(where));
    DataStore profile = FullProfile();
    const std::string password = Engine::App::DeviceId();
    EncryptedJsonSaver saver;
    MeasureAgainstRaw(
        state, [&] { saver.Save(profile); },
        [&]
        {
            // The whole raw chain is repeated on each call, key derivation and a new IV included,
            // so nothing is carried over from one save to the next.
            uint8_t key[32], iv[16];
            const std::string text = RawJson(profile);
            RawPbkdf2(password, key);
            Engine::Crypto::Bytes random = Engine::Crypto::SecureRandomBytes(16);
            std::copy(random.begin(), random.end(), iv);
            const std::string body = RawEncipher(text, key, iv);
            // The IV goes in front of the ciphertext, which makes the file 16 bytes longer than
            // the body.
            RawAtomicWrite(data.path() / "raw.sav", std::string(reinterpret_cast<char*>(iv), 16) + body);
        });
    // Read after the measurement, when the saver's file is in place; file_size throws if it is not
    // there.
    state.counters["file_bytes"] =
        static_cast<double>(std::filesystem::file_size(data.path() / "vostrel.sav"));
}
BENCHMARK_CAPTURE(SaveData, memory, "memory")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SaveData, test_disk, "disk")->Unit(benchmark::kMicrosecond)->Iterations(100);
} // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
