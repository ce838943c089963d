#pragma once
// One effects group per map theme; the group of the current map becomes active whenever a
// new scene becomes active. Kept across scene loads.
#include "effects/EffectsGroup.h"
#include "match/utilities/PersistentSingleton.h"

#include <set>
#include <string>

namespace Vostrel::Effects
{
class ThemedEffectsLibrary : public Utilities::PersistentSingleton<ThemedEffectsLibrary>
{
public:
    std::vector<EffectsGroup> m_EffectsGroups;
    int m_ActiveEffectsGroup = 0;

    static void Reflect(Engine::Fields<ThemedEffectsLibrary>& f)
    {
        f.Field("m_EffectsGroups", &ThemedEffectsLibrary::m_EffectsGroups)
            .Field("m_ActiveEffectsGroup", &ThemedEffectsLibrary::m_ActiveEffectsGroup);
    }

    // A copy of the active group; an empty group when the library holds none.
    EffectsGroup GetEffectsGroupForMap() const;
    Engine::GameObject* GetTankExplosionForMap() const;
    Engine::GameObject* GetTurretExplosionForMap() const;
    Engine::GameObject* GetTrackParticlesForMap() const;
    // A clip picked at random from the active group's list for the explosion type (0-5); none
    // for any other type and for an empty list (logged once per type).
    Engine::AudioClip* GetRandomExplosionSound(int explosionType);

    // Makes the group of the current map active (run on every active-scene change).
    void SelectGroupForCurrentMap();

public: // engine callbacks
    void Start() override;
    void OnDestroy() override;

private:
    const EffectsGroup* active() const;
    const EffectsGroup::Sounds* SoundsForType(int explosionType) const;

    Engine::EventHandle m_SceneChangedHandler = 0;
    std::set<int> m_WarnedEmptyTypes;
};
} // namespace Vostrel::Effects
