#pragma once
// A trigger volume that tells the offline rules whatever enters it, and stops NPC vehicles.
#include "scene/Behaviour.h"
#include "scene/Ref.h"

namespace Engine
{
class GameObject;
}

namespace Vostrel::Rules::SinglePlayer
{
class OfflineRulesProcessor;
}

namespace Vostrel::SinglePlayer
{
class TargetZone : public Engine::Behaviour
{
protected:
    void OnTriggerEnter(Engine::Collider& other) override;
    virtual void HandleTrigger(Engine::GameObject& obj);

    Engine::Ref<Rules::SinglePlayer::OfflineRulesProcessor> m_RuleProcessor;
};
} // namespace Vostrel::SinglePlayer
