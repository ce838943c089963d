/*
 * Opens and closes the pause overlay and carries out its buttons. Opening switches off the local
 * tank's input modules, raises paused and, in single player, stops the clock; returning gives
 * input and clock back and raises resumed. Bailing goes through the rules processor in single
 * player and through the network manager otherwise, and reports to analytics. m_SwitchedOff and
 * m_OldTimeScale carry the state from before the pause to the return.
 */
#include "ui/InGameOptionsMenu.h"

#include "analytics/AnalyticsHelper.h"
#include "core/Log.h"
#include "match/GameManager.h"
#include "match/GameSettings.h"
#include "match/rules/RulesProcessor.h"
#include "networking/NetworkManager.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "tank/TankInputModule.h"
#include "tank/TankManager.h"
#include "tank/TankShooting.h"
#include "tank/TankTouchInput.h"
#include "ui/HUDController.h"
#include "ui/Modal.h"
#include "ui/UIEvent.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::InGameOptionsMenu, "InGameOptionsMenu");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::InGameOptionsMenu, OnOptionsClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::InGameOptionsMenu, OnReturnToGameClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::InGameOptionsMenu, OnBailClicked);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::InGameOptionsMenu, ShowSettingsMenu);

namespace Vostrel::UI
{
void InGameOptionsMenu::Reflect(Engine::Fields<InGameOptionsMenu>& f)
{
    f.Field("m_SettingsMenuTemplate", &InGameOptionsMenu::m_SettingsMenuTemplate);
}

void InGameOptionsMenu::Awake()
{
    Singleton::Awake();
    // Only the registered instance takes the settings and hides itself; a duplicate stops here.
    if (s_Instance() != this)
        return;
    m_Settings = GameSettings::s_Instance();
    gameObject().SetActive(false);
}

bool InGameOptionsMenu::isSinglePlayer() const
{
    // Without settings the game counts as multiplayer: the clock keeps running and bailing goes
    // through the network.
    return m_Settings && m_Settings->isSinglePlayer();
}

void InGameOptionsMenu::OnOptionsClicked()
{
    if (HUDController* hud = HUDController::s_Instance())
        hud->HideVPad();
    gameObject().SetActive(true);
    ToggleInput(false);
    if (paused.HasHandlers())
        paused();
    if (isSinglePlayer())
    {
        // Read after the paused handlers, so a scale they set is the one remembered. A second
        // click while paused stores 0, which the return path treats as 1.
        m_OldTimeScale = Engine::Time::timeScale();
        Engine::Time::SetTimeScale(0);
    }
}

void InGameOptionsMenu::OnReturnToGameClicked()
{
    gameObject().SetActive(false);
    ToggleInput(true);
    if (resumed.HasHandlers())
        resumed();
    if (isSinglePlayer())
    {
        // At 0 the game would stay frozen after the return; a remembered 0.5 comes back as 0.5.
        if (m_OldTimeScale == 0)
            m_OldTimeScale = 1;
        Engine::Time::SetTimeScale(m_OldTimeScale);
    }
}

void InGameOptionsMenu::OnBailClicked()
{
    if (isSinglePlayer())
        BailSinglePlayer();
    else
        BailMultiplayer();
}

void InGameOptionsMenu::BailSinglePlayer()
{
    if (m_Settings && m_Settings->map())
        AnalyticsHelper::SinglePlayerLevelQuit(m_Settings->map()->id());
    // A clock remembered stopped would carry a frozen game into the menu.
    Engine::Time::SetTimeScale(m_OldTimeScale == 0 ? 1 : m_OldTimeScale);
    GameManager* match = GameManager::s_Instance();
    if (match && match->rulesProcessor())
        match->rulesProcessor()->Bail();
}

void InGameOptionsMenu::BailMultiplayer()
{
    // Read before leaving: disconnecting takes the tanks and the ranking away.
    GameManager* match = GameManager::s_Instance();
    const int tankCount = static_cast<int>(GameManager::Tanks().size());
    // Rounds to whole seconds, halves away from zero: 61.5 is reported as 62.
    const int seconds = static_cast<int>(std::lround(Engine::Time::timeSinceLevelLoad()));
    // Without a match the report carries position 0 and an empty tank id.
    const int position = match ? match->GetLocalPlayerPosition() : 0;
    TankControllers::TankManager* local = match ? match->localPlayer() : nullptr;
    const std::string tankId = local ? local->playerTankType().id : std::string();
    const std::string mapId = m_Settings && m_Settings->map() ? m_Settings->map()->id() : std::string();
    const std::string modeId = m_Settings && m_Settings->mode() ? m_Settings->mode()->id() : std::string();
    if (Networking::NetworkManager* net = Networking::NetworkManager::s_Instance())
    {
        net->Disconnect();
        net->ReturnToMenu(MenuPage::Home);
    }
    AnalyticsHelper::MultiplayerGamePlayerBailed(mapId, modeId, tankCount, seconds, position, tankId);
}

void InGameOptionsMenu::ShowSettingsMenu()
{
    // The settings screen is created on first use and kept, as a sibling of this menu rather than
    // a child.
    if (!m_SettingsModal && m_SettingsMenuTemplate)
    {
        Engine::GameObject& screen = world().Instantiate(*m_SettingsMenuTemplate, transform().parent());
        screen.transform().SetLocalScale(glm::vec3(1));
        m_SettingsModal = screen.GetComponent<Modal>();
    }
    if (m_SettingsModal)
        m_SettingsModal->Show();
}

void InGameOptionsMenu::ToggleInput(bool isActive)
{
    // The modules are collected once, by the first call that finds a local tank. Until then each
    // call logs and returns with nothing switched, and the next one tries again.
    if (!m_HasInputModules)
    {
        TankControllers::TankShooting* local = TankControllers::TankShooting::s_LocalTank();
        if (!local)
        {
            Engine::Log::Debug("Cannot find local tank - unable to toggle input!");
            return;
        }
        for (auto* module :
             local->gameObject().GetComponentsInChildren<TankControllers::TankInputModule>(true))
            m_InputModules.emplace_back(module);
        // Runs parallel to m_InputModules by index; all false means there is nothing to give back
        // yet.
        m_SwitchedOff.assign(m_InputModules.size(), false);
        m_HasInputModules = true;
    }
    for (size_t i = 0; i < m_InputModules.size(); ++i)
    {
        TankControllers::TankInputModule* module = m_InputModules[i].Get();
        if (!module)
            continue;
        // Only what pausing switched off comes back on: a tank's idle bot module stays off.
        if (!isActive)
        {
            // The or keeps an earlier true: a second pause finds the module already disabled, and
            // plain assignment would forget to turn it back on. A module that was off at the first
            // pause stays false.
            m_SwitchedOff[i] = m_SwitchedOff[i] || module->enabled();
            module->SetEnabled(false);
            continue;
        }
        if (!m_SwitchedOff[i])
            continue;
        m_SwitchedOff[i] = false;
        module->SetEnabled(true);
        // Settings may have changed while paused: size and handedness apply again.
        if (auto* touch = dynamic_cast<TankControllers::TankTouchInput*>(module))
        {
            touch->InitDirectionAndSize();
            touch->OnStartAuthority();
        }
    }
}
} // namespace Vostrel::UI
