#pragma once
// Base of the rules of games with exactly one human player (missions and the shooting range):
// finds the one player tank, waits for the briefing, ends the match when a flag is raised, and
// takes the two events the single-player world reports.
#include "match/rules/RulesProcessor.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"

namespace Vostrel::SinglePlayer
{
class Npc;
class TargetZone;
} // namespace Vostrel::SinglePlayer

namespace Vostrel::Rules::SinglePlayer
{
class OfflineRulesProcessor : public RulesProcessor
{
public:
    Engine::Ref<Engine::GameObject> m_EndGameModal;   // empty: the match's default end screen
    Engine::Ref<Engine::GameObject> m_StartGameModal; // empty: no briefing

    static void Reflect(Engine::Fields<OfflineRulesProcessor>& f)
    {
        f.Base<RulesProcessor>()
            .Field("m_EndGameModal", &OfflineRulesProcessor::m_EndGameModal)
            .Field("m_StartGameModal", &OfflineRulesProcessor::m_StartGameModal);
    }

    TankManager* playerTank();
    Engine::GameObject* endGameModal() const { return m_EndGameModal.Get(); }
    Engine::GameObject* startGameModal() const { return m_StartGameModal.Get(); }
    bool missionFailed() const { return m_MissionFailed; }

    bool canStartGame() const override { return m_CanStartGame; }
    bool hasWinner() const override { return !m_MissionFailed; }
    bool IsEndOfRound() override { return m_MatchOver; }

    // The briefing's start button.
    void StartGame() { m_CanStartGame = true; }
    virtual void DestroyNpc(Vostrel::SinglePlayer::Npc& npc) = 0;
    virtual void EntersZone(Engine::GameObject& obj, Vostrel::SinglePlayer::TargetZone& zone) = 0;
    // The end screen's retry button.
    virtual void ResetGame() {}

protected:
    // Only a briefing's button could start a level that has one; a level without one would
    // otherwise wait for ever, so it may start at once.
    void Awake() override { m_CanStartGame = !m_StartGameModal; }
    void LazyLoadPlayerTank();

    bool m_MissionFailed = false;
    Engine::Ref<TankManager> m_PlayerTank;
    bool m_CanStartGame = false;
};
} // namespace Vostrel::Rules::SinglePlayer
