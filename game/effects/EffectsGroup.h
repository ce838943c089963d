/*
 * Bundles what one map theme shows and plays for explosions, shots and tank tracks. Most kinds of
 * explosion pair a template with a list of sounds, and the reflection table lets the whole set be
 * filled from data.
 */
#pragma once
// The effect templates and explosion sounds of one map theme.
#include "audio/AudioClip.h"
#include "core/Fields.h"
#include "map/MapEffectsGroup.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <vector>

namespace Vostrel::Effects
{
// The members are references to shared assets and templates; the struct itself creates and plays
// nothing.
struct EffectsGroup
{
    using Template = Engine::Ref<Engine::GameObject>; // root carries an Effect
    using Sounds = std::vector<Engine::Ref<Engine::AudioClip>>;

    // The key that tells which theme the set belongs to; a set that does not give one counts as
    // Desert.
    Map::MapEffectsGroup group = Map::MapEffectsGroup::Desert;
    Template smallExplosion;
    // A list may hold several clips or none, so check for an empty one before picking from it.
    Sounds smallExplosionSounds;
    Template largeExplosion;
    Sounds largeExplosionSounds;
    Template extraLargeExplosion;
    Sounds extraLargeExplosionSounds;
    Template tankExplosion;
    Sounds tankExplosionSounds;
    Template turretExplosion;
    Sounds turretExplosionSounds;
    // Bouncy bombs have sounds but no template of their own in this set.
    Sounds bouncyBombExplosionSounds;
    // This template and the track particles have no sound list beside them.
    Template firingExplosion;
    Template tankTrackParticles; // carries a ParticleSystem

    // The names must match the keys in the data, so renaming one means changing the data too.
    static void Reflect(Engine::Fields<EffectsGroup>& f)
    {
        f.Field("group", &EffectsGroup::group)
            .Field("smallExplosion", &EffectsGroup::smallExplosion)
            .Field("smallExplosionSounds", &EffectsGroup::smallExplosionSounds)
            .Field("largeExplosion", &EffectsGroup::largeExplosion)
            .Field("largeExplosionSounds", &EffectsGroup::largeExplosionSounds)
            .Field("extraLargeExplosion", &EffectsGroup::extraLargeExplosion)
            .Field("extraLargeExplosionSounds", &EffectsGroup::extraLargeExplosionSounds)
            .Field("tankExplosion", &EffectsGroup::tankExplosion)
            .Field("tankExplosionSounds", &EffectsGroup::tankExplosionSounds)
            .Field("turretExplosion", &EffectsGroup::turretExplosion)
            .Field("turretExplosionSounds", &EffectsGroup::turretExplosionSounds)
            .Field("bouncyBombExplosionSounds", &EffectsGroup::bouncyBombExplosionSounds)
            .Field("firingExplosion", &EffectsGroup::firingExplosion)
            .Field("tankTrackParticles", &EffectsGroup::tankTrackParticles);
    }
};

// The name a theme is logged under ("Desert", "Snow").
const char* ThemeName(Map::MapEffectsGroup group);
} // namespace Vostrel::Effects
