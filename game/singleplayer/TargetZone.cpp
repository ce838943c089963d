/*
 * Reports each object that enters the zone to the offline rules, then halts it if it carries a
 * Navigator. The rules are looked up on the first entry and kept.
 */
#include "singleplayer/TargetZone.h"

#include "match/GameManager.h"
#include "physics/Collider.h"
#include "scene/ComponentRegistry.h"
#include "singleplayer/navigation/Navigator.h"
#include "singleplayer/rules/OfflineRulesProcessor.h"

ENGINE_REGISTER_COMPONENT(Vostrel::SinglePlayer::TargetZone, "TargetZone");

namespace Vostrel::SinglePlayer
{
void TargetZone::OnTriggerEnter(Engine::Collider& other)
{
    // Stays empty when there is no match or its rules are of another kind; the next entry then
    // tries again.
    if (!m_RuleProcessor)
        if (GameManager* match = GameManager::s_Instance())
            m_RuleProcessor =
                dynamic_cast<Rules::SinglePlayer::OfflineRulesProcessor*>(match->rulesProcessor());
    Engine::GameObject& obj = other.gameObject();
    if (m_RuleProcessor)
        m_RuleProcessor->EntersZone(obj, *this);
    HandleTrigger(obj);
}

void TargetZone::HandleTrigger(Engine::GameObject& obj)
{
    if (auto* navigator = obj.GetComponent<Rules::SinglePlayer::Navigator>())
        navigator->SetComplete();
}
} // namespace Vostrel::SinglePlayer
