/*
 * Finds the effects group that fits the current map and hands out its explosion templates, track
 * particles and sounds. Start subscribes to active-scene changes, and each change reruns the
 * selection, which stores an index into m_EffectsGroups. The getters go through active(), which
 * checks that index, so a bad one yields null or an empty group rather than a read outside the
 * list.
 */
#include "effects/ThemedEffectsLibrary.h"

#include "core/Log.h"
#include "core/Random.h"
#include "map/MapDetails.h"
#include "match/GameSettings.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::Effects
{
ENGINE_REGISTER_COMPONENT(Vostrel::Effects::ThemedEffectsLibrary, "ThemedEffectsLibrary");

void ThemedEffectsLibrary::Start()
{
    // The lambda captures this, so the handle is kept for OnDestroy to unsubscribe with.
    m_SceneChangedHandler = world().activeSceneChanged.Add([this](const std::string&, const std::string&)
                                                           { SelectGroupForCurrentMap(); });
    // Started straight in an arena, the scene change has already gone by.
    SelectGroupForCurrentMap();
}

void ThemedEffectsLibrary::OnDestroy()
{
    // Zero means Start never subscribed, so there is nothing to remove.
    if (m_SceneChangedHandler)
        world().activeSceneChanged.Remove(m_SceneChangedHandler);
    m_SceneChangedHandler = 0;
    Utilities::PersistentSingleton<ThemedEffectsLibrary>::OnDestroy();
}

void ThemedEffectsLibrary::SelectGroupForCurrentMap()
{
    GameSettings* settings = GameSettings::s_Instance();
    const Map::MapDetails* map = settings ? settings->map() : nullptr;
    // Without settings or a map the earlier selection stays in force.
    if (!map)
        return;
    // The loop runs to the end, so of two groups with the same theme the later one wins; with no
    // match the index stays as it was.
    for (size_t i = 0; i < m_EffectsGroups.size(); ++i)
        if (m_EffectsGroups[i].group == map->effectsGroup())
        {
            m_ActiveEffectsGroup = static_cast<int>(i);
            Engine::Log::Debug(std::string("Selecting effectsGroup ") + ThemeName(m_EffectsGroups[i].group));
        }
}

const EffectsGroup* ThemedEffectsLibrary::active() const
{
    // The index is also a content field, so both ends are checked. In an empty list even the
    // default 0 fails, as 0 >= 0.
    if (m_ActiveEffectsGroup < 0 || m_ActiveEffectsGroup >= static_cast<int>(m_EffectsGroups.size()))
        return nullptr;
    return &m_EffectsGroups[static_cast<size_t>(m_ActiveEffectsGroup)];
}

EffectsGroup ThemedEffectsLibrary::GetEffectsGroupForMap() const
{
    const EffectsGroup* group = active();
    return group ? *group : EffectsGroup{};
}

Engine::GameObject* ThemedEffectsLibrary::GetTankExplosionForMap() const
{
    const EffectsGroup* group = active();
    return group ? group->tankExplosion.Get() : nullptr;
}

Engine::GameObject* ThemedEffectsLibrary::GetTurretExplosionForMap() const
{
    const EffectsGroup* group = active();
    return group ? group->turretExplosion.Get() : nullptr;
}

Engine::GameObject* ThemedEffectsLibrary::GetTrackParticlesForMap() const
{
    const EffectsGroup* group = active();
    return group ? group->tankTrackParticles.Get() : nullptr;
}

const EffectsGroup::Sounds* ThemedEffectsLibrary::SoundsForType(int explosionType) const
{
    const EffectsGroup* group = active();
    if (!group)
        return nullptr;
    // The cases follow the values of ExplosionClass, from Large (0) to BounceExplosion (5).
    // ClusterExplosion (6) and FiringExplosion (7) land in the default and have no sounds.
    switch (explosionType)
    {
    case 0:
        return &group->largeExplosionSounds;
    case 1:
        return &group->smallExplosionSounds;
    case 2:
        return &group->extraLargeExplosionSounds;
    case 3:
        return &group->tankExplosionSounds;
    case 4:
        return &group->turretExplosionSounds;
    case 5:
        return &group->bouncyBombExplosionSounds;
    default:
        return nullptr;
    }
}

Engine::AudioClip* ThemedEffectsLibrary::GetRandomExplosionSound(int explosionType)
{
    const EffectsGroup::Sounds* sounds = SoundsForType(explosionType);
    if (!sounds)
        return nullptr;
    if (sounds->empty())
    {
        // insert reports true only for a type not yet in the set, which limits the log to one
        // warning per type.
        if (m_WarnedEmptyTypes.insert(explosionType).second)
            Engine::Log::Warning("<color=red>WARNING: the effects group has no sounds for explosion type " +
                                 std::to_string(explosionType) + "; that explosion stays silent</color>");
        return nullptr;
    }
    // The upper bound is exclusive: three clips give an index of 0, 1 or 2. The empty list has
    // been dealt with above.
    return (*sounds)[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(sounds->size())))].Get();
}
} // namespace Vostrel::Effects
