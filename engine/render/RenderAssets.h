#pragma once
// A world's materials and textures: loaded from content once, plus the copies and
// render textures made at run time.
#include "core/Fields.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/Ref.h"
#include "scene/WorldSystem.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine
{
class World;

class RenderAssets : public WorldSystem
{
public:
    // The world's library (bound to the world on first use).
    static RenderAssets& Of(World& world);

    // content/materials/PATH.json, loaded once. ContentError names the file.
    Material& LoadMaterial(const std::string& path);
    // A new material owned by the library: a copy of `source`, or default settings.
    Material& CreateMaterial(const Material* source = nullptr);
    // Frees a material made by CreateMaterial (Refs to it compare false); loaded ones stay.
    void DestroyMaterial(Material& material);
    Material* FindMaterial(uint64_t instanceId) const;
    size_t createdMaterialCount() const { return m_Created.size(); }

    // An image by content path: content/images/PATH.png, else the generated images folder.
    std::shared_ptr<Texture2D> LoadTexture(const std::string& path);
    // The render texture of that name, made with `format` the first time it is asked for.
    std::shared_ptr<RenderTexture> NamedRenderTexture(const std::string& name,
                                                      const RenderTextureFormat& format);
    std::shared_ptr<RenderTexture> FindRenderTexture(const std::string& name) const;
    // Gives a render texture made in code a name in this world so references can find it.
    std::string NameOf(const std::shared_ptr<RenderTexture>& texture);

    // Where generated images are looked for (VOSTREL_IMAGES_DIR, else the build tree's).
    static std::filesystem::path GeneratedImagesDir();

    void OnShutdown(World&) override;

private:
    World* m_World = nullptr;
    std::map<std::string, std::unique_ptr<Material>> m_Loaded;
    std::map<std::string, bool> m_Loading;
    std::vector<std::unique_ptr<Material>> m_Created;
    std::map<std::string, std::shared_ptr<Texture2D>> m_Textures;
    std::map<std::string, std::weak_ptr<RenderTexture>> m_RenderTextures;
    std::vector<std::shared_ptr<RenderTexture>> m_AuthoredRenderTextures;
    int m_NextTextureName = 1;
};

// Frees a material copy of the current world (see RenderAssets::DestroyMaterial).
void DestroyMaterial(Material& material);
} // namespace Engine
