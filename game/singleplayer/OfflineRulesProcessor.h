#pragma once
// Base of the rules of games with one human player: play starts once the player leaves the
// briefing screen. (The mission rules proper come with the single-player missions.)
#include "match/rules/RulesProcessor.h"
#include "scene/RefFields.h"

namespace Vostrel::Rules::SinglePlayer
{
class OfflineRulesProcessor : public RulesProcessor
{
public:
    Engine::Ref<Engine::GameObject> m_StartGameModal; // briefing template; unset: no briefing
    bool m_CanStartGame = false;

    static void Reflect(Engine::Fields<OfflineRulesProcessor>& f)
    {
        f.Base<RulesProcessor>().Field("m_StartGameModal", &OfflineRulesProcessor::m_StartGameModal);
    }

    Engine::GameObject* startGameModal() const { return m_StartGameModal.Get(); }
    // Without a briefing, play starts at once.
    bool canStartGame() const override { return m_CanStartGame || !m_StartGameModal; }
    void StartGame() { m_CanStartGame = true; }
};
} // namespace Vostrel::Rules::SinglePlayer
