/*
 * Freezes time while the briefing shows and starts the game when it is dismissed; Setup has to
 * supply the rules processor before Show, which may press start itself.
 */
#include "ui/StartGameModal.h"

#include "core/Log.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "singleplayer/rules/OfflineRulesProcessor.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::StartGameModal, "StartGameModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::StartGameModal, OnStartClick);

namespace Vostrel::UI
{
void StartGameModal::Setup(Rules::SinglePlayer::OfflineRulesProcessor* rulesProcessor)
{
    m_RulesProcessor = rulesProcessor;
}

void StartGameModal::Show()
{
    Modal::Show();
    // Has to come before the automatic start: OnStartClick sets the scale back to 1, and freezing
    // afterwards would leave the level stopped.
    Engine::Time::SetTimeScale(0);
    if (s_StartAtOnce)
    {
        Engine::Log::Debug("[ui] no one can press the briefing's START here; the level starts at once");
        OnStartClick();
    }
}

void StartGameModal::OnStartClick()
{
    if (m_RulesProcessor)
        m_RulesProcessor->StartGame();
    Engine::Time::SetTimeScale(1);
    CloseModal();
}
} // namespace Vostrel::UI
