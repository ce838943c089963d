/*
 * Fills the score panel from plain arrays of colours and scores, matched to the slots by index.
 * The target score is written once at the start, while the slots are rebuilt on every update.
 */
#include "ui/HUDMultiplayerScore.h"

#include "match/GameSettings.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <algorithm>

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::HUDMultiplayerScore, "HUDMultiplayerScore");

void HUDMultiplayerScore::Reflect(Engine::Fields<HUDMultiplayerScore>& f)
{
    f.Field("m_TargetValue", &HUDMultiplayerScore::m_TargetValue)
        .Field("m_ScoreParent", &HUDMultiplayerScore::m_ScoreParent)
        .Field("m_TeamIcons", &HUDMultiplayerScore::m_TeamIcons)
        .Field("m_TeamScores", &HUDMultiplayerScore::m_TeamScores);
}

void HUDMultiplayerScore::Start()
{
    // Read once: a target changed later does not reach the text.
    if (m_TargetValue)
        if (GameSettings* settings = GameSettings::s_Instance())
            m_TargetValue->SetText(std::to_string(settings->scoreTarget()));
}

void HUDMultiplayerScore::UpdateScoreDisplay(const std::vector<Engine::Color>& colours,
                                             const std::vector<int>& scores)
{
    // Hiding all slots first removes entries left from a longer previous list.
    for (const auto& slot : m_ScoreParent)
        if (slot)
            slot->SetActive(false);
    // The arrays come from the host unchecked: never read past any of them.
    const size_t shown = std::min({colours.size(), scores.size(), m_ScoreParent.size()});
    for (size_t i = 0; i < shown; ++i)
    {
        if (m_ScoreParent[i])
            m_ScoreParent[i]->SetActive(true);
        // Icons and texts may be fewer than slots; the slot then appears without them.
        if (i < m_TeamIcons.size() && m_TeamIcons[i])
            m_TeamIcons[i]->SetColor(colours[i]);
        if (i < m_TeamScores.size() && m_TeamScores[i])
            m_TeamScores[i]->SetText(std::to_string(scores[i]));
    }
}
} // namespace Vostrel::UI
