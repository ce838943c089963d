/*
 * Turns the first contact with a tank into a single pick-up. HandleTrigger sets m_Collected for a
 * tank, after which OnTriggerEnter passes no contact on to the base class; other objects leave the
 * collectible in place.
 */
#include "singleplayer/Collectible.h"

#include "core/Maths.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "singleplayer/IsTank.h"
#include "tank/TankManager.h"

ENGINE_REGISTER_COMPONENT(Vostrel::SinglePlayer::Collectible, "Collectible");

namespace Vostrel::SinglePlayer
{
void Collectible::OnTriggerEnter(Engine::Collider& other)
{
    if (m_Collected)
        return;
    TargetZone::OnTriggerEnter(other);
}

void Collectible::HandleTrigger(Engine::GameObject& obj)
{
    if (!IsTank(obj))
        return;
    m_Collected = true;
    if (collectionEffect)
    {
        if (auto* tank = obj.GetComponentInParent<TankControllers::TankManager>())
            tank->AddPickupName(pickupName);
        // The effect's forward axis points straight up, so z serves as the up hint, which must not
        // be parallel to it.
        glm::vec3 above = transform().position() + glm::vec3(0, 1, 0);
        world().Instantiate(*collectionEffect, above, Engine::Mathf::LookRotation({0, 1, 0}, {0, 0, 1}));
    }
    world().Destroy(gameObject());
}
} // namespace Vostrel::SinglePlayer
