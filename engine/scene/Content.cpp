/*
 * Maps content names to JSON files under one root and loads templates and assets on first request,
 * keeping them in maps for later calls. Both loads follow the same path: check the cache, check
 * the cycle guard, parse, build through a DocumentLoader, store the result, then resolve
 * references. Storing before resolving lets documents refer to themselves or to each other. If
 * building or resolving throws, the entry and its guard are cleared, so a later call can try
 * again.
 */
#include "scene/Content.h"

#include "core/Log.h"
#include "scene/Asset.h"
#include "scene/ComponentRegistry.h"
#include "scene/DocumentLoader.h"
#include "scene/World.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef VOSTREL_SOURCE_CONTENT_DIR
// Relative, so without a build setting it is taken from the working directory.
#define VOSTREL_SOURCE_CONTENT_DIR "content"
#endif

namespace Engine
{

// Content paths are relative and stay inside the content folder.
void Content::CheckContentPath(const std::string& path, const char* kind)
{
    std::filesystem::path p(path);
    bool bad = path.empty() || p.is_absolute();
    // Compares whole path parts: "a/../b" is refused, while "a..b" is an ordinary name.
    for (const auto& part : p)
        bad = bad || part == "..";
    if (bad)
        throw ContentError(path, "",
                           std::string("not a valid ") + kind +
                               " path: use a relative path inside content/ without '..'");
}

Content::Content(World& world, std::filesystem::path root) : m_World(world), m_Root(std::move(root)) {}

Content::~Content() = default;

std::filesystem::path Content::DefaultRoot()
{
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("VOSTREL_CONTENT_DIR"); env && *env)
        return env;
    return VOSTREL_SOURCE_CONTENT_DIR;
}

std::filesystem::path Content::ScenePath(const std::string& name) const
{
    CheckContentPath(name, "scene");
    return m_Root / "scenes" / (name + ".json");
}

std::filesystem::path Content::TemplatePath(const std::string& path) const
{
    CheckContentPath(path, "template");
    return m_Root / "templates" / (path + ".json");
}

std::filesystem::path Content::AssetPath(const std::string& path) const
{
    CheckContentPath(path, "asset");
    return m_Root / "assets" / (path + ".json");
}

// A name that is not a valid content path gives false instead of an error.
bool Content::HasScene(const std::string& name) const
{
    try
    {
        return std::filesystem::exists(ScenePath(name));
    }
    catch (const ContentError&)
    {
        return false;
    }
}

Json Content::LoadJson(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as they are, with no newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ContentError(file.string(), "", "cannot open the file (missing or unreadable)");
    std::stringstream buffer;
    buffer << in.rdbuf();
    try
    {
        return Json::parse(buffer.str());
    }
    catch (const Json::exception& e) // syntax errors, and numbers too large for a double
    {
        throw ContentError(file.string(), "", std::string("malformed JSON: ") + e.what());
    }
}

GameObject& Content::Template(const std::string& path)
{
    // A prototype that has been destroyed is not handed out again; the template is loaded afresh
    // and its entry replaced.
    if (auto it = m_Templates.find(path); it != m_Templates.end() && !it->second->isDestroyed())
        return *it->second;
    if (m_Loading[path])
        throw ContentError(TemplatePath(path).string(), "",
                           "template '" + path + "' refers to itself while loading");
    std::filesystem::path file = TemplatePath(path);
    Json document = LoadJson(file);
    // Set only after the file has been parsed, so a missing or malformed file cannot leave the
    // guard on.
    m_Loading[path] = true;
    DocumentLoader loader(m_World, file.string(), SceneSlot::Templates, DocumentLoader::Mode::Template);
    try
    {
        GameObject& root = loader.BuildObject(document, nullptr);
        m_World.ActivateLoaded(loader.roots(), SceneSlot::Templates);
        // Stored before references resolve: one that names this same template then finds the entry
        // instead of starting another load.
        m_Templates[path] = &root;
        loader.ResolveReferences();
    }
    catch (...)
    {
        m_Loading[path] = false;
        m_Templates.erase(path);
        m_World.DiscardLoaded(loader.roots());
        throw;
    }
    m_Loading[path] = false;
    return *m_Templates[path];
}

// Compares addresses, so only a prototype's root matches, not an object below it. A match gives
// the file path under the root folder; anything else gives the object's own name.
std::string Content::TemplatePathOf(const GameObject& root) const
{
    for (const auto& [path, object] : m_Templates)
        if (object == &root)
            return TemplatePath(path).string();
    return root.name();
}

Asset& Content::LoadAsset(const std::string& path)
{
    if (auto it = m_Assets.find(path); it != m_Assets.end())
        return *it->second;
    std::filesystem::path file = AssetPath(path);
    // The prefix keeps a template and an asset with the same path apart in the shared guard map.
    if (m_Loading["asset:" + path])
        throw ContentError(file.string(), "", "asset '" + path + "' refers to itself while loading");
    Json document = LoadJson(file);
    if (!document.is_object() || !document.contains("type") || !document["type"].is_string())
        throw ContentError(file.string(), "type", "an asset document needs a \"type\" name");
    std::string typeName = document["type"].get<std::string>();
    const AssetType* type = ComponentRegistry::Instance().FindAsset(typeName);
    if (!type)
        throw ContentError(file.string(), "type", "unknown asset type '" + typeName + "'");
    std::unique_ptr<Asset> asset = type->create();
    asset->m_Path = path;
    // Stays valid when the pointer moves into m_Assets, because the asset itself does not move.
    Asset& ref = *asset;
    m_Loading["asset:" + path] = true;
    try
    {
        DocumentLoader loader(m_World, file.string(), SceneSlot::Templates, DocumentLoader::Mode::Asset);
        // "type" chose the class and is no field of it, so it is left out; any other key must be
        // an authored field.
        Json fields =
            loader.AuthoredFields(document, type->fieldNames, "asset type '" + typeName + "'", {"type"});
        if (type->read)
            type->read(ref, fields, loader);
        // Stored first so that reference cycles end. If A refers to B and B back to A, loading A
        // loads B, which finds A here; B's OnLoaded therefore runs before A's.
        m_Assets[path] = std::move(asset);
        loader.ResolveReferences();
        ref.OnLoaded();
    }
    catch (...)
    {
        m_Loading["asset:" + path] = false;
        m_Assets.erase(path);
        throw;
    }
    m_Loading["asset:" + path] = false;
    return ref;
}

void Content::ThrowWrongAssetType(const std::string& path) const
{
    throw ContentError(AssetPath(path).string(), "type", "asset '" + path + "' is not of the requested type");
}
} // namespace Engine
