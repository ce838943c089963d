/*
 * Hands out special projectiles and their fire sounds by index. Both lookups check the index first
 * and share one helper that throws, so a caller gets an exception for a bad index and never a
 * made-up default.
 */
#include "data/SpecialProjectileLibrary.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "core/Random.h"
#include "scene/ComponentRegistry.h"

namespace Vostrel::Data
{
ENGINE_REGISTER_COMPONENT(Vostrel::Data::SpecialProjectileLibrary, "SpecialProjectileLibrary");

namespace
{
[[noreturn]] void ThrowOutside(int index, size_t count)
{
    throw Engine::IndexError("[data] projectile index " + std::to_string(index) +
                             " is outside the special projectile library (" + std::to_string(count) +
                             " projectiles)");
}
} // namespace

void SpecialProjectileLibrary::Awake()
{
    PersistentSingleton::Awake();
    if (shellDefinitions.empty())
        Engine::Log::Warning("<color=red>WARNING: No special projectiles have been defined in the Special "
                             "Projectile Library!</color>");
}

ProjectileDefinition SpecialProjectileLibrary::GetProjectileDataForIndex(int index) const
{
    // With 3 definitions, 0 to 2 pass while -1 and 3 throw; an empty library refuses every index.
    // The log line is written before the throw, so it appears even if a caller swallows the
    // exception.
    if (index < 0 || index >= GetNumberOfDefinitions())
    {
        Engine::Log::Warning(
            "<color=red>WARNING: Requested projectile data index exceeds definition array bounds.</color>");
        ThrowOutside(index, shellDefinitions.size());
    }
    return shellDefinitions[static_cast<size_t>(index)];
}

Engine::AudioClip* SpecialProjectileLibrary::GetFireSoundForIndex(int index) const
{
    if (index < 0 || index >= GetNumberOfDefinitions())
        ThrowOutside(index, shellDefinitions.size());
    const auto& sounds = shellDefinitions[static_cast<size_t>(index)].fireSound;
    // This has to come before the draw, since an empty list has no element to index.
    if (sounds.empty())
        throw Engine::IndexError("[data] special projectile " + std::to_string(index) + " has no fire sound");
    return sounds[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(sounds.size())))].Get();
}
} // namespace Vostrel::Data
