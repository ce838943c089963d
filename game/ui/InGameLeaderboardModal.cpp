/*
 * Fills and shows the standings panel on demand. Awake hides the object, Show turns it on, finds
 * the rules processor through the game settings and hands its rows to the leaderboard, and Hide
 * turns it off again. The processor is looked up until one is found, then kept for later calls.
 */
#include "ui/InGameLeaderboardModal.h"

#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"
#include "match/rules/RulesProcessor.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "ui/LeaderboardUI.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::InGameLeaderboardModal, "InGameLeaderboardModal");

void InGameLeaderboardModal::Reflect(Engine::Fields<InGameLeaderboardModal>& f)
{
    f.Field("m_Leaderboard", &InGameLeaderboardModal::m_Leaderboard)
        .Field("m_Heading", &InGameLeaderboardModal::m_Heading);
}

void InGameLeaderboardModal::Awake()
{
    Singleton::Awake();
    // A duplicate that did not become the instance leaves its object's active state alone.
    if (s_Instance() == this)
        gameObject().SetActive(false);
}

void InGameLeaderboardModal::Show(const std::string& heading)
{
    gameObject().SetActive(true);
    // Tried again on each Show until a mode with a rules processor turns up; meanwhile the heading
    // is still set, without fresh rows.
    if (!m_Rules)
    {
        // Every device reads the standings through the mode's template, not the host's copy.
        GameSettings* settings = GameSettings::s_Instance();
        const Rules::ModeDetails* mode = settings ? settings->mode() : nullptr;
        if (mode && mode->rulesProcessor())
        {
            m_Rules = mode->rulesProcessor();
            m_Rules->SetGameManager(GameManager::s_Instance());
        }
    }
    if (m_Rules && m_Leaderboard)
        m_Leaderboard->Setup(m_Rules->GetLeaderboardElements());
    if (m_Heading)
        m_Heading->SetText(heading);
}

void InGameLeaderboardModal::Hide()
{
    gameObject().SetActive(false);
}
} // namespace Vostrel::UI
