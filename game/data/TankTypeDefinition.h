/*
 * Plain data for one tank: its texts, driving and combat values, display object, price and
 * ratings, plus the reflection table that exposes them by name.
 */
#pragma once
// One tank type of the tank library, copied on every lookup.
#include "core/Fields.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <string>

namespace Vostrel::Data
{
struct TankTypeDefinition
{
    std::string id;
    std::string name;
    std::string description;
    float speed = 0;
    float turnRate = 0;
    float hitPoints = 0;
    // A smaller value fires faster: 0.5 means two shots a second.
    float fireRate = 0; // seconds between shots
    Engine::Ref<Engine::GameObject> displayTemplate;
    int cost = 0;
    // The three ratings are stored on their own; nothing here derives them from hitPoints, speed
    // or fireRate, so changing one side leaves the other as it was.
    int armourRating = 0;
    int speedRating = 0;
    int refireRating = 0;

    // Each member is listed under its own name; a new one needs its line here to be reflected.
    static void Reflect(Engine::Fields<TankTypeDefinition>& f)
    {
        f.Field("id", &TankTypeDefinition::id)
            .Field("name", &TankTypeDefinition::name)
            .Field("description", &TankTypeDefinition::description)
            .Field("speed", &TankTypeDefinition::speed)
            .Field("turnRate", &TankTypeDefinition::turnRate)
            .Field("hitPoints", &TankTypeDefinition::hitPoints)
            .Field("fireRate", &TankTypeDefinition::fireRate)
            .Field("displayTemplate", &TankTypeDefinition::displayTemplate)
            .Field("cost", &TankTypeDefinition::cost)
            .Field("armourRating", &TankTypeDefinition::armourRating)
            .Field("speedRating", &TankTypeDefinition::speedRating)
            .Field("refireRating", &TankTypeDefinition::refireRating);
    }
};
} // namespace Vostrel::Data
