/*
 * Keeps the mission rows and clock behind one entry point, ShowHud, which needs mission rules to
 * do anything. The remaining public handlers answer events from the pause menu and the HUD, and
 * act only on the remembered bonus rows.
 */
#pragma once
// The mission part of the HUD: the main objective always, the bonus objectives briefly and
// while paused, and the seconds played.
#include "core/Event.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <vector>

namespace Engine
{
class Transform;
namespace UI
{
class Text;
}
} // namespace Engine

namespace Vostrel::Rules
{
class RulesProcessor;
}

namespace Vostrel::UI
{
class ObjectiveUI;

class HUDSinglePlayer : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_Timer; // optional
    Engine::Ref<ObjectiveUI> m_ObjectiveUiElement;
    Engine::Ref<ObjectiveUI> m_SecondaryUiElement;
    Engine::Ref<Engine::Transform> m_ObjectiveParent;
    // Seconds a bonus row takes to fade out after resuming or enabling.
    float m_FadeOutTime = 4;

    static void Reflect(Engine::Fields<HUDSinglePlayer>& f);

    void ShowHud(Rules::RulesProcessor* rules);
    void OnPause();
    void OnResume();
    void OnEnabled(bool enabled);
    const std::vector<Engine::Ref<ObjectiveUI>>& secondaryObjectives() const { return m_SecondaryObjectives; }

    void Update() override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void FadeBonusRows();

    float m_Time = 0;
    // Starts at -1 so that second 0 already counts as a change and is written.
    int m_LastUpdateTime = -1;
    Engine::Ref<Rules::RulesProcessor> m_RulesProcessor;
    // Bonus rows only; primary rows are never added and so never fade from here.
    std::vector<Engine::Ref<ObjectiveUI>> m_SecondaryObjectives;
    // True only once all three handles below are valid; OnDestroy removes nothing otherwise.
    bool m_HasSubscribed = false;
    Engine::EventHandle m_PausedHandle = 0, m_ResumedHandle = 0, m_EnabledHandle = 0;
};
} // namespace Vostrel::UI
