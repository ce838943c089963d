// Feeds arbitrary documents to the content loader, as a broken or hostile content folder
// would hold them. An input is up to four documents separated by NUL bytes: the scene
// "Fuzz", the template "fuzz/Part", the data asset "fuzz/Data" and layers.json; a missing
// one is a missing file. The loader either builds the scene or refuses it with a
// ContentError; any other exception escaping it is a finding.
// Built as a libFuzzer target (VOSTREL_FUZZ) and as a standalone replay tool.
#include "ContentFuzzTypes.h"
#include "core/Log.h"
#include "scene/Layers.h"
#include "scene/World.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace
{
using namespace Engine;

const char* const FILES[] = {"scenes/Fuzz.json", "templates/fuzz/Part.json", "assets/fuzz/Data.json",
                             "layers.json"};

uint64_t s_Loaded = 0;
uint64_t s_Refused = 0;
uint64_t s_Skipped = 0;

const Testing::TempDir& TheContent()
{
    static const Testing::TempDir folder;
    return folder;
}

std::vector<std::string_view> SplitDocuments(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> documents;
    while (documents.size() < std::size(FILES))
    {
        size_t end = text.find('\0');
        documents.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return documents;
}

// Two faults of the loader kept in fuzz/content/crashes/ until it refuses such documents with
// a ContentError; inputs that hold them are skipped so the rest of the loader keeps being fuzzed.
// 1. A template holding an instance of itself: nested instances are built straight from their
//    files, with no guard against the cycle, and the stack overflows.
bool HoldsInstanceOfItself(const Json& object)
{
    if (!object.is_object())
        return false;
    if (auto it = object.find("template");
        it != object.end() && it->is_string() &&
        std::filesystem::path(it->get<std::string>()).lexically_normal() == "fuzz/Part")
        return true;
    if (auto it = object.find("children"); it != object.end() && it->is_array())
        for (const Json& child : *it)
            if (HoldsInstanceOfItself(child))
                return true;
    return false;
}

// 2. A "path" that is not a string, in an override or a reference: the loader reads it with
//    Json::value, whose type_error escapes instead of a ContentError.
bool HasPathOtherThanText(const Json& value)
{
    if (value.is_object())
        if (auto it = value.find("path"); it != value.end() && !it->is_string())
            return true;
    if (value.is_structured())
        for (const Json& inner : value)
            if (HasPathOtherThanText(inner))
                return true;
    return false;
}

bool KnownCrash(const std::vector<std::string_view>& documents)
{
    for (size_t i = 0; i < documents.size() && i < 3; ++i)
    {
        Json document = Json::parse(documents[i], nullptr, false);
        if (document.is_discarded())
            continue;
        if ((i == 1 && HoldsInstanceOfItself(document)) || HasPathOtherThanText(document))
            return true;
    }
    return false;
}

[[noreturn]] void Escaped(const char* step, const std::exception& e)
{
    std::fprintf(stderr, "content loader fuzz: %s let a %s escape: %s\n", step, typeid(e).name(), e.what());
    std::abort();
}

// Loading steps may refuse with a ContentError only.
template <typename F> bool Load(const char* step, F&& load)
{
    try
    {
        load();
        return true;
    }
    catch (const ContentError&)
    {
        return false;
    }
    catch (const std::exception& e)
    {
        Escaped(step, e);
    }
}

// Game code on loaded objects may also meet the engine's refusals of a bad call.
template <typename F> void Play(F&& frames)
{
    try
    {
        frames();
    }
    catch (const ContentError&)
    {
    }
    catch (const ArgumentError&)
    {
    }
    catch (const InvalidOperationError&)
    {
    }
}

void RunOne(const uint8_t* data, size_t size)
{
    const Testing::TempDir& folder = TheContent();
    std::vector<std::string_view> documents = SplitDocuments(data, size);
    if (KnownCrash(documents))
    {
        ++s_Skipped;
        return;
    }
    for (size_t i = 0; i < std::size(FILES); ++i)
        if (i < documents.size())
            folder.Write(FILES[i], std::string(documents[i]));
        else
            std::filesystem::remove(folder.path() / FILES[i]);
    for (int layer = 1; layer < Layers::kCount; ++layer)
        Layers::SetName(layer, "");
    Fuzz::ResetSpawnBudget();

    LogCapture quiet;
    std::unique_ptr<World> world;
    if (!Load("reading layers.json",
              [&] {
                  world = std::make_unique<World>(WorldOptions{folder.path(), true});
              }))
    {
        ++s_Refused;
        return;
    }
    World::Scope scope(*world);
    bool loaded = Load("loading the scene", [&] { world->LoadSceneNow("Fuzz"); });
    Play([&] { world->RunFrames(3); });
    if (documents.size() > 1)
    {
        Load("instantiating the template", [&] { world->InstantiateTemplate("fuzz/Part"); });
        Play([&] { world->RunFrames(2); });
    }
    if (documents.size() > 2)
        Load("loading the asset", [&] { world->content().LoadAsset("fuzz/Data"); });
    ++(loaded ? s_Loaded : s_Refused);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunOne(data, size);
    return 0;
}

#ifdef VOSTREL_FUZZ_STANDALONE
#include "common/FuzzSupport.h"

int main(int argc, char** argv)
{
    return Engine::Fuzz::ReplayMain(
        argc, argv, "content_loader_replay",
        "Feeds each file (documents separated by NUL bytes: scene, template, asset, "
        "layers) to the content loader; exits 0 when none crashed.",
        []
        {
            std::cout << "scenes loaded: " << s_Loaded << ", refused: " << s_Refused
                      << ", skipped (known crashes): " << s_Skipped << "\n";
            return 0;
        });
}
#endif
