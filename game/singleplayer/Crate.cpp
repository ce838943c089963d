/*
 * Fits out a prize crate, flies it and breaks it open. SetupCrate copies the prize and draws one
 * of its locked colours; MoveTo then chases the point it is given on each physics step. When
 * health runs out, Npc::Damage calls OnDied, which drops the prize in the drawn colour before the
 * base class destroys the crate.
 */
#include "singleplayer/Crate.h"

#include "core/Log.h"
#include "core/Maths.h"
#include "core/Random.h"
#include "data/PlayerDataManager.h"
#include "data/TankDecorationLibrary.h"
#include "explosions/ExplosionManager.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "tank/Decoration.h"

#include <glm/geometric.hpp>
#include <limits>
#include <vector>

ENGINE_REGISTER_COMPONENT(Vostrel::SinglePlayer::Crate, "Crate");

namespace Vostrel::SinglePlayer
{
void Crate::SetupCrate(const Data::TankDecorationDefinition& contents)
{
    m_CratePrize = contents;
    if (m_StickerRenderer)
        m_StickerRenderer->material().SetMainTexture(contents.crateDecal);
    m_CachedRigidbody = gameObject().GetComponent<Engine::Rigidbody>();

    auto* library = Data::TankDecorationLibrary::s_Instance();
    auto* profile = Data::PlayerDataManager::s_Instance();
    int decoration = library ? library->GetIndexForDecoration(contents) : -1;
    std::vector<int> lockedColours;
    // Without a player profile every colour counts as locked.
    for (int c = 0; c < static_cast<int>(contents.availableMaterials.size()); ++c)
        if (!profile || !profile->IsColourUnlockedForDecoration(decoration, c))
            lockedColours.push_back(c);
    if (lockedColours.empty())
    {
        Engine::Log::Warning("[singleplayer] crate prize " + contents.id + " has no colour left to win");
        return;
    }
    // The draw picks a slot of lockedColours, whose value is the material index: with colours 0
    // and 2 of four unlocked, the list is {1, 3} and the result is 1 or 3.
    m_DecorationMaterialIndex =
        lockedColours[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(lockedColours.size())))];
    const auto& material = contents.availableMaterials[static_cast<size_t>(m_DecorationMaterialIndex)];
    if (m_PaintRenderer && material)
        m_PaintRenderer->material().SetColor(material->color());
}

void Crate::MoveTo(const glm::vec3& target)
{
    if (!m_CachedRigidbody)
        m_CachedRigidbody = gameObject().GetComponent<Engine::Rigidbody>();
    if (!m_CachedRigidbody)
        return;
    glm::vec3 position = m_CachedRigidbody->position();
    // Points from the target back to the crate. The torque below is its cross product with the x
    // axis, so flight along x adds no tumble and flight along z turns the crate about y.
    glm::vec3 direction = Engine::Mathf::Normalized(position - target);
    // m_Vel carries the smoothing speed from one call to the next, and the fixed time step means
    // this has to be called once per physics step.
    glm::vec3 next =
        Engine::Mathf::SmoothDamp(position, target, m_Vel, m_SmoothMovementTime,
                                  std::numeric_limits<float>::infinity(), Engine::Time::fixedDeltaTime());
    m_CachedRigidbody->MovePosition(next);
    // The tumble as it flies.
    m_CachedRigidbody->AddTorque(glm::cross(direction, glm::vec3(1, 0, 0)) * m_TorqueStrength);
}

void Crate::OnDied()
{
    DropPrize();
    if (Explosions::ExplosionManager::s_InstanceExists() && m_ExplosionDefinition)
        Explosions::ExplosionManager::s_Instance()->SpawnExplosion(GetPosition(), {0, 1, 0}, nullptr,
                                                                   TankControllers::DamageOwner::NO_PLAYER,
                                                                   *m_ExplosionDefinition, false);
    // Comes last because the base class destroys the object; it also spawns the second burst, with
    // TURRET as the owner.
    Npc::OnDied();
}

void Crate::DropPrize()
{
    if (!m_CratePrize.decorationTemplate)
        return;
    Engine::GameObject& prize = world().Instantiate(
        *m_CratePrize.decorationTemplate, GetPosition() + glm::vec3(0, 1, 0), glm::quat(1, 0, 0, 0));
    if (auto* decoration = prize.GetComponent<Data::Decoration>())
    {
        const auto& materials = m_CratePrize.availableMaterials;
        // The index can be out of range, for instance 0 when the prize lists no materials. The
        // decoration then keeps its template's material, but is still detached.
        if (m_DecorationMaterialIndex >= 0 && m_DecorationMaterialIndex < static_cast<int>(materials.size()))
            decoration->SetMaterial(materials[static_cast<size_t>(m_DecorationMaterialIndex)].Get());
        decoration->Detach();
    }
}
} // namespace Vostrel::SinglePlayer
