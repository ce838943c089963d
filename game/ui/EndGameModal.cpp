/*
 * Brings up a result screen and, on continue, completes the match through the rules processor.
 * Show opens the modal, puts its canvas on the main camera's plane and then switches off the
 * overlays that would cover it. The rules processor has to be set before the player continues, or
 * the click only closes the screen.
 */
#include "ui/EndGameModal.h"

#include "match/rules/RulesProcessor.h"
#include "render/Camera.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/InGameLeaderboardModal.h"
#include "ui/InGameNotificationManager.h"
#include "ui/InGameOptionsMenu.h"
#include "ui/PauseButton.h"
#include "ui/Text.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::EndGameModal, "EndGameModal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::EndGameModal, OnContinueClick);

namespace Vostrel::UI
{
void EndGameModal::Reflect(Engine::Fields<EndGameModal>& f)
{
    f.Base<Modal>()
        .Field("m_ContinueButton", &EndGameModal::m_ContinueButton)
        .Field("m_TitleTextbox", &EndGameModal::m_TitleTextbox);
}

void EndGameModal::Show()
{
    Modal::Show();
    PointCanvasAtMainCamera();
    ClearTheOverlays();
}

void EndGameModal::ClearTheOverlays()
{
    // Overlay canvases draw in front of camera-plane ones: the kill feed, the standings and the
    // pause button would sit on top of the result, and Escape would open the pause overlay.
    if (InGameNotificationManager* feed = InGameNotificationManager::s_Instance())
        feed->CloseFeed();
    if (InGameLeaderboardModal* standings = InGameLeaderboardModal::s_Instance())
        standings->Hide();
    for (PauseButton* button : world().FindObjectsOfType<PauseButton>())
        button->gameObject().SetActive(false);
    // The settings modal is switched off separately from the menu that refers to it, so it goes
    // even if it was left open.
    if (InGameOptionsMenu* menu = InGameOptionsMenu::s_Instance())
    {
        menu->gameObject().SetActive(false);
        if (Modal* settings = menu->settingsModal())
            settings->gameObject().SetActive(false);
    }
}

void EndGameModal::PointCanvasAtMainCamera()
{
    Engine::UI::Canvas* canvas = GetComponentInChildren<Engine::UI::Canvas>(true);
    if (!canvas)
        return;
    canvas->SetRenderMode(Engine::UI::RenderMode::ScreenSpaceCamera);
    // The camera is looked up at each Show, so the canvas follows whichever camera is the main one
    // by then.
    canvas->SetWorldCamera(Engine::Camera::main());
    // Puts the canvas 32 units in front of the camera, so scene objects nearer than that can draw
    // over it.
    canvas->SetPlaneDistance(PLANE_DISTANCE);
}

void EndGameModal::SetRulesProcessor(Rules::RulesProcessor* rules)
{
    m_RulesProcessor = rules;
}

void EndGameModal::SetTitleText(const std::string& title)
{
    if (m_TitleTextbox)
        m_TitleTextbox->SetText(title);
}

void EndGameModal::OnContinueClick()
{
    // A screen without a rules processor can still be closed.
    if (m_RulesProcessor)
        m_RulesProcessor->CompleteGame();
    CloseModal();
}
} // namespace Vostrel::UI
