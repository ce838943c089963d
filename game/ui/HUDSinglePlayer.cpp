/*
 * Builds one row per mission objective and controls when the bonus rows are visible. ShowHud
 * activates the object and creates the rows; after that, events drive it: pausing stops the fades
 * with the rows visible, while resuming or enabling the HUD starts a new fade-out. Subscribe joins
 * the pause menu and HUDController to these handlers and may be called repeatedly.
 */
#include "ui/HUDSinglePlayer.h"

#include "core/Log.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "singleplayer/objectives/_Objective.h"
#include "singleplayer/rules/SinglePlayerRulesProcessor.h"
#include "ui/CanvasGroup.h"
#include "ui/FadingGroup.h"
#include "ui/HUDController.h"
#include "ui/InGameOptionsMenu.h"
#include "ui/ObjectiveUI.h"
#include "ui/Text.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::HUDSinglePlayer, "HUDSinglePlayer");

namespace Vostrel::UI
{
void HUDSinglePlayer::Reflect(Engine::Fields<HUDSinglePlayer>& f)
{
    f.Field("m_Timer", &HUDSinglePlayer::m_Timer)
        .Field("m_ObjectiveUiElement", &HUDSinglePlayer::m_ObjectiveUiElement)
        .Field("m_SecondaryUiElement", &HUDSinglePlayer::m_SecondaryUiElement)
        .Field("m_ObjectiveParent", &HUDSinglePlayer::m_ObjectiveParent)
        .Field("m_FadeOutTime", &HUDSinglePlayer::m_FadeOutTime);
}

void HUDSinglePlayer::Awake()
{
    // Stays inactive until ShowHud finds a mission to display.
    gameObject().SetActive(false);
}

void HUDSinglePlayer::Start()
{
    Subscribe();
}

void HUDSinglePlayer::Subscribe()
{
    InGameOptionsMenu* menu = InGameOptionsMenu::s_Instance();
    HUDController* hud = HUDController::s_Instance();
    // All or nothing: if either singleton is missing, no handler is added and a later call can try
    // again. The flag stops Start and ShowHud from subscribing twice.
    if (m_HasSubscribed || !menu || !hud)
        return;
    m_PausedHandle = menu->paused.Add([this] { OnPause(); });
    m_ResumedHandle = menu->resumed.Add([this] { OnResume(); });
    m_EnabledHandle = hud->enabledCanvas.Add([this](bool enabled) { OnEnabled(enabled); });
    m_HasSubscribed = true;
}

void HUDSinglePlayer::OnDestroy()
{
    if (!m_HasSubscribed)
        return;
    // The singletons are fetched again instead of being remembered, since either may be gone by
    // now.
    if (InGameOptionsMenu* menu = InGameOptionsMenu::s_Instance())
    {
        menu->paused.Remove(m_PausedHandle);
        menu->resumed.Remove(m_ResumedHandle);
    }
    if (HUDController* hud = HUDController::s_Instance())
        hud->enabledCanvas.Remove(m_EnabledHandle);
}

void HUDSinglePlayer::ShowHud(Rules::RulesProcessor* rules)
{
    Subscribe();
    auto* mission = dynamic_cast<Rules::SinglePlayer::SinglePlayerRulesProcessor*>(rules);
    // A null argument also ends here, because dynamic_cast of null gives null; the object then
    // keeps its current active state.
    if (!mission)
    {
        Engine::Log::Error("Tried to show single player HUD in non-singleplayer game!!!");
        return;
    }
    m_RulesProcessor = rules;
    gameObject().SetActive(true);
    m_SecondaryObjectives.clear();
    for (const auto& live : mission->objectiveInstances())
    {
        Rules::SinglePlayer::Objectives::_Objective* objective = live.Get();
        if (!objective)
            continue;
        const bool main = objective->isPrimaryObjective();
        const Engine::Ref<ObjectiveUI>& rowTemplate = main ? m_ObjectiveUiElement : m_SecondaryUiElement;
        // An objective whose kind has no template gets no row.
        if (!rowTemplate)
            continue;
        Engine::GameObject& row = world().Instantiate(rowTemplate->gameObject(), m_ObjectiveParent.Get());
        ObjectiveUI* ui = row.GetComponent<ObjectiveUI>();
        ui->Setup(*objective, true);
        // Primary rows move to the top, so with several of them the last one created stands first.
        // Bonus rows keep their order and are remembered for fading; no fade starts here, only on
        // resume or enable.
        if (main)
            row.transform().SetAsFirstSibling();
        else
            m_SecondaryObjectives.emplace_back(ui);
    }
}

void HUDSinglePlayer::Update()
{
    if (!m_Timer)
        return;
    m_Time += Engine::Time::deltaTime();
    const int whole = static_cast<int>(std::floor(m_Time));
    // The text is rewritten only when the whole second changes: 3.2 and 3.9 both give 3, and 4.0
    // triggers the next write.
    if (whole != m_LastUpdateTime)
    {
        m_LastUpdateTime = whole;
        m_Timer->SetText(std::to_string(whole));
    }
}

void HUDSinglePlayer::OnPause()
{
    // Rows that are gone or have no FadingGroup are skipped; the same holds in FadeBonusRows.
    for (const auto& row : m_SecondaryObjectives)
        if (row)
            if (FadingGroup* fader = row->GetComponent<FadingGroup>())
                fader->StopFade(true);
}

void HUDSinglePlayer::OnResume()
{
    FadeBonusRows();
}

void HUDSinglePlayer::OnEnabled(bool enabled)
{
    if (enabled)
        FadeBonusRows();
}

void HUDSinglePlayer::FadeBonusRows()
{
    for (const auto& row : m_SecondaryObjectives)
        if (row)
            if (FadingGroup* fader = row->GetComponent<FadingGroup>())
                fader->StartFade(Fade::Out, m_FadeOutTime, {}, true);
}
} // namespace Vostrel::UI
