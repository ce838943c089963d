/*
 * Keeps a renderer's material slots and makes private copies of them on demand. The shared
 * accessors work on the slots directly, while material() and materials() go through OwnCopy, which
 * puts the copy into the slot, so later shared reads return it too. m_OwnCopies matches
 * m_Materials by index and tells OnDestroy which materials this renderer created.
 */
#include "render/Renderer.h"

#include "render/RenderAssets.h"
#include "render/RenderSystem.h"
#include "scene/World.h"

namespace Engine
{
Material* Renderer::sharedMaterial() const
{
    return m_Materials.empty() ? nullptr : m_Materials[0].Get();
}

void Renderer::SetSharedMaterial(Material* material)
{
    if (m_Materials.empty())
        m_Materials.emplace_back();
    m_Materials[0] = Ref<Material>(material);
}

std::vector<Material*> Renderer::sharedMaterials() const
{
    std::vector<Material*> result;
    for (const auto& m : m_Materials)
        result.push_back(m.Get());
    return result;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials)
{
    m_Materials.clear();
    for (Material* m : materials)
        m_Materials.emplace_back(m);
}

// The index must be below m_Materials.size(); only m_OwnCopies is grown here.
Material& Renderer::OwnCopy(size_t index)
{
    if (m_OwnCopies.size() <= index)
        m_OwnCopies.resize(index + 1);
    Material* current = m_Materials[index].Get();
    // A slot that still holds its own copy is reused. After SetSharedMaterial puts another
    // material there the two differ, and the next access copies the new one.
    if (current && m_OwnCopies[index].Get() == current)
        return *current;
    Material& copy = RenderAssets::Of(world()).CreateMaterial(current);
    if (!current)
        copy.SetName("Default-Material (Instance)");
    // Both lists take the copy, which is what lets the test above recognise it next time.
    m_Materials[index] = Ref<Material>(&copy);
    m_OwnCopies[index] = Ref<Material>(&copy);
    return copy;
}

Material& Renderer::material()
{
    if (m_Materials.empty())
        m_Materials.emplace_back();
    return OwnCopy(0);
}

std::vector<Material*> Renderer::materials()
{
    std::vector<Material*> result;
    for (size_t i = 0; i < m_Materials.size(); ++i)
        result.push_back(&OwnCopy(i));
    return result;
}

void Renderer::OnEnable()
{
    Render::RenderSystem::Of(world()).Add(*this);
}
void Renderer::OnDisable()
{
    Render::RenderSystem::Of(world()).Remove(*this);
}

void Renderer::OnDestroy()
{
    // The copies belong to this renderer; one that a clone or another renderer also draws with stays.
    RenderAssets& assets = RenderAssets::Of(world());
    const auto& others = Render::RenderSystem::Of(world()).renderers();
    for (auto& copy : m_OwnCopies)
        if (Material* m = copy.Get())
        {
            bool usedElsewhere = false;
            for (Renderer* other : others)
                if (other != this)
                    for (const auto& used : other->m_Materials)
                        usedElsewhere = usedElsewhere || used.Get() == m;
            if (!usedElsewhere)
                assets.DestroyMaterial(*m);
        }
    m_OwnCopies.clear();
}
} // namespace Engine
