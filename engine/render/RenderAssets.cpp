/*
 * Looks up materials and textures by name or path and creates them on the first request. Callers
 * come in through Of, which sets the world pointer that the loading functions need to find the
 * content root. Loaded materials and images stay cached under their path, while material copies
 * sit in a separate list so that only those can be destroyed. Render textures are indexed by weak
 * pointers, so the index alone does not keep one alive.
 */
#include "render/RenderAssets.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "scene/Content.h"
#include "scene/World.h"

#include <algorithm>
#include <cstdlib>

namespace Engine
{
RenderAssets& RenderAssets::Of(World& world)
{
    RenderAssets& assets = world.System<RenderAssets>();
    assets.m_World = &world;
    return assets;
}

Material& RenderAssets::LoadMaterial(const std::string& path)
{
    if (auto it = m_Loaded.find(path); it != m_Loaded.end())
        return *it->second;
    Content::CheckContentPath(path, "material");
    std::filesystem::path file = m_World->content().root() / "materials" / (path + ".json");
    // Catches reference cycles. If a refers to b and b back to a, the second request for a finds
    // its flag still set and throws, where it would otherwise recurse without end.
    if (m_Loading[path])
        throw ContentError(file.string(), "", "material '" + path + "' refers to itself");
    Json document = Content::LoadJson(file);
    auto material = std::make_unique<Material>();
    material->m_Path = path;
    material->m_Name = std::filesystem::path(path).filename().string();
    m_Loading[path] = true;
    try
    {
        material->Read(document, *m_World, file.string());
    }
    catch (...)
    {
        // Clears the flag before passing the error on; left set, it would make a later attempt
        // report a cycle that does not exist.
        m_Loading[path] = false;
        throw;
    }
    m_Loading[path] = false;
    // Taken before the move. The material lives on the heap, so its address stays valid when
    // ownership passes to the map.
    Material& ref = *material;
    m_Loaded.emplace(path, std::move(material));
    return ref;
}

Material& RenderAssets::CreateMaterial(const Material* source)
{
    auto material = std::make_unique<Material>();
    if (source)
    {
        material->CopyPropertiesFrom(*source);
        material->m_Name = source->name() + " (Instance)";
    }
    Material& ref = *material;
    m_Created.push_back(std::move(material));
    return ref;
}

void RenderAssets::DestroyMaterial(Material& material)
{
    auto it = std::find_if(m_Created.begin(), m_Created.end(),
                           [&](const std::unique_ptr<Material>& m) { return m.get() == &material; });
    if (it == m_Created.end())
    {
        Log::Warning("[render] material '" + material.name() +
                     "' was loaded from content and stays; only copies can be destroyed");
        return;
    }
    // Frees the object, so the caller's reference must not be used afterwards.
    m_Created.erase(it); // Object's destructor marks it destroyed for every Ref
}

Material* RenderAssets::FindMaterial(uint64_t instanceId) const
{
    for (const auto& m : m_Created)
        if (m->instanceId() == instanceId)
            return m.get();
    for (const auto& [path, m] : m_Loaded)
        if (m->instanceId() == instanceId)
            return m.get();
    return nullptr;
}

std::filesystem::path RenderAssets::GeneratedImagesDir()
{
    // A variable that is set but empty counts as unset, and the next source is tried.
    if (const char* dir = std::getenv("VOSTREL_IMAGES_DIR"); dir && *dir)
        return dir;
    if (const char* build = std::getenv("VOSTREL_BUILD_DIR"); build && *build)
        return std::filesystem::path(build) / "content" / "images";
#ifdef VOSTREL_BUILD_IMAGES_DIR
    return VOSTREL_BUILD_IMAGES_DIR;
#else
    return {};
#endif
}

std::shared_ptr<Texture2D> RenderAssets::LoadTexture(const std::string& path)
{
    if (auto it = m_Textures.find(path); it != m_Textures.end())
        return it->second;
    Content::CheckContentPath(path, "image");
    std::filesystem::path authored = m_World->content().root() / (path + ".png");
    // Only the last part of the path is used here: ui/icons/star looks for star.png, so paths that
    // end in the same name share one generated image.
    std::filesystem::path generated =
        GeneratedImagesDir() / (std::filesystem::path(path).filename().string() + ".png");
    std::filesystem::path file = std::filesystem::exists(authored) ? authored : generated;
    if (!std::filesystem::exists(file))
        throw ContentError(authored.string(), "",
                           "image '" + path + "' not found here nor as " + generated.string() +
                               "; build the imagegen target or add the PNG");
    auto texture = Texture2D::Load(file);
    texture->SetName(path);
    m_Textures.emplace(path, texture);
    return texture;
}

std::shared_ptr<RenderTexture> RenderAssets::NamedRenderTexture(const std::string& name,
                                                                const RenderTextureFormat& format)
{
    // An existing texture is returned as it is, and format is then ignored.
    if (auto found = FindRenderTexture(name))
        return found;
    auto texture = std::make_shared<RenderTexture>(format);
    texture->SetName(name);
    m_RenderTextures[name] = texture;
    // This strong reference keeps the texture alive until shutdown, even when nobody else holds
    // it.
    m_AuthoredRenderTextures.push_back(texture);
    return texture;
}

// An unknown name and a texture that has since been freed both give null.
std::shared_ptr<RenderTexture> RenderAssets::FindRenderTexture(const std::string& name) const
{
    auto it = m_RenderTextures.find(name);
    return it == m_RenderTextures.end() ? nullptr : it->second.lock();
}

// Returns the current name if it already leads back to this texture, so repeated calls agree.
// Otherwise it adds a number, even when the plain name is free: an unnamed texture becomes
// RenderTexture#1 while the counter is at 1. The counter is shared by all names. Registering does
// not keep the texture alive.
std::string RenderAssets::NameOf(const std::shared_ptr<RenderTexture>& texture)
{
    if (!texture->name().empty() && FindRenderTexture(texture->name()) == texture)
        return texture->name();
    std::string name = texture->name().empty() ? "RenderTexture" : texture->name();
    while (FindRenderTexture(name + "#" + std::to_string(m_NextTextureName)))
        ++m_NextTextureName;
    name += "#" + std::to_string(m_NextTextureName++);
    texture->SetName(name);
    m_RenderTextures[name] = texture;
    return name;
}

// Releases the copies and the named render textures; the caches of loaded materials and images are
// left as they are.
void RenderAssets::OnShutdown(World&)
{
    m_Created.clear();
    m_AuthoredRenderTextures.clear();
}

void DestroyMaterial(Material& material)
{
    RenderAssets::Of(World::Current()).DestroyMaterial(material);
}
} // namespace Engine
