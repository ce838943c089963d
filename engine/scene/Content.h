#pragma once
// Authored content under one root folder: scenes/NAME.json, templates/PATH.json,
// assets/PATH.json. Templates and assets load once and live for the whole run.
#include "core/Fields.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace Engine
{
class Asset;
class GameObject;
class World;

class Content
{
public:
    Content(World& world, std::filesystem::path root);
    ~Content();

    const std::filesystem::path& root() const { return m_Root; }
    std::filesystem::path ScenePath(const std::string& name) const;
    std::filesystem::path TemplatePath(const std::string& path) const;
    std::filesystem::path AssetPath(const std::string& path) const;
    bool HasScene(const std::string& name) const;

    // ContentError unless `path` is relative and stays inside the content folder.
    static void CheckContentPath(const std::string& path, const char* kind);
    // Parses a JSON file; ContentError names the file on a missing file or bad JSON.
    static Json LoadJson(const std::filesystem::path& file);

    // The inert prototype of a template (no Awake/Start, never updated). Throws ContentError.
    GameObject& Template(const std::string& path);
    // A data asset, typed; ContentError when missing or of another type.
    Asset& LoadAsset(const std::string& path);
    template <typename T> T& AssetAs(const std::string& path)
    {
        Asset& a = LoadAsset(path);
        if (auto* t = dynamic_cast<T*>(&a))
            return *t;
        ThrowWrongAssetType(path);
    }
    // Reverse lookup for writing references.
    std::string TemplatePathOf(const GameObject& root) const;

    // The content folder from VOSTREL_CONTENT_DIR, else the source tree's.
    static std::filesystem::path DefaultRoot();

private:
    [[noreturn]] void ThrowWrongAssetType(const std::string& path) const;

    World& m_World;
    std::filesystem::path m_Root;
    std::map<std::string, GameObject*> m_Templates;
    std::map<std::string, std::unique_ptr<Asset>> m_Assets;
    std::map<std::string, bool> m_Loading; // cycle guard
};
} // namespace Engine
