#pragma once
// A zone a tank picks up (the canteens of the collection objective). Navigators pass through.
#include "core/Fields.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "singleplayer/TargetZone.h"

#include <string>

namespace Vostrel::SinglePlayer
{
class Collectible : public TargetZone
{
public:
    Engine::Ref<Engine::GameObject> collectionEffect; // optional
    std::string pickupName;

    static void Reflect(Engine::Fields<Collectible>& f)
    {
        f.Field("collectionEffect", &Collectible::collectionEffect)
            .Field("pickupName", &Collectible::pickupName);
    }

    bool collected() const { return m_Collected; }

protected:
    // Removal waits for the end of the frame; a second contact before then is no second pick-up.
    void OnTriggerEnter(Engine::Collider& other) override;
    void HandleTrigger(Engine::GameObject& obj) override;

private:
    bool m_Collected = false;
};
} // namespace Vostrel::SinglePlayer
