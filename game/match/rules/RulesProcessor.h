#pragma once
// Base of every mode's rules, with free-for-all defaults. Two kinds of instance exist: the
// template a mode names, used unchanged on every device for colours, leaderboards and award
// texts (the "any device" operations below must answer from it), and the host's working
// copy, which alone holds match state and takes decisions.
#include "core/Color.h"
#include "core/Fields.h"
#include "match/rules/IColorProvider.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "ui/LeaderboardElement.h"
#include "ui/MenuPage.h"

#include <memory>
#include <string>
#include <vector>

namespace Vostrel
{
class GameManager;
namespace TankControllers
{
class TankManager;
}
} // namespace Vostrel

namespace Vostrel::Rules
{
using TankControllers::TankManager;

class RulesProcessor : public Engine::Behaviour
{
public:
    static inline float s_EndGameTime = 10;

    static void Reflect(Engine::Fields<RulesProcessor>& f);

    UI::MenuPage returnPage() const { return m_ReturnPage; }
    bool matchOver() const { return m_MatchOver; }
    // Kept until the stored manager is destroyed, so a template picks up the next match's manager.
    void SetGameManager(GameManager* gameManager);
    GameManager* gameManager() const { return m_GameManager.Get(); }
    UI::IColorProvider& GetColorProvider();

    // ---- overridable operations, in slot order (A: any device, H: host's working copy) ----
    virtual int scoreTarget() const { return 0; }                               // A
    virtual bool canStartGame() const { return true; }                          // H
    virtual bool hasWinner() const { return static_cast<bool>(m_Winner); }      // H
    virtual std::string winnerId() const;                                       // H
    virtual std::string GetRoundMessage() const { return {}; }                  // A
    virtual bool IsEndOfRound() { return false; }                               // H
    virtual void StartRound() {}                                                // H
    virtual void MatchEnd() {}                                                  // H
    virtual void TankDies(TankManager& tank);                                   // H
    virtual void HandleKillerScore(TankManager&, TankManager&) {}               // H
    virtual void HandleSuicide(TankManager&) {}                                 // H
    virtual void TankDisconnected(TankManager&) {}                              // H
    virtual void HandleRoundEnd() {}                                            // H
    virtual std::string GetRoundEndText() const { return {}; }                  // H
    virtual std::vector<UI::LeaderboardElement> GetLeaderboardElements() const; // A
    // Called by the game settings and the lobby players on the template, so it is public.
    virtual void SetupColorProvider();                                 // A
    virtual void Bail();                                               // H
    virtual void CompleteGame();                                       // H
    virtual void RegenerateHudScoreList();                             // H
    virtual int GetRank(int tankIndex) const { return tankIndex + 1; } // H
    virtual std::string GetAwardText(int rank) const;                  // A
    virtual int GetAwardAmount(int rank) const;                        // A

protected:
    static int LeaderboardSort(const UI::LeaderboardElement& a, const UI::LeaderboardElement& b)
    {
        return b.score - a.score;
    }
    static void SortLeaderboard(std::vector<UI::LeaderboardElement>& elements);

    UI::MenuPage m_ReturnPage = UI::MenuPage::Lobby;
    Engine::Ref<GameManager> m_GameManager;
    Engine::Ref<TankManager> m_Winner;
    bool m_MatchOver = false;
    std::unique_ptr<UI::IColorProvider> m_ColorProvider;
};
} // namespace Vostrel::Rules
