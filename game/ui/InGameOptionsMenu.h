#pragma once
// The pause overlay: takes the local tank's controls away while it shows (and in single player
// stops the clock); from it the player returns, leaves the match or opens the settings.
#include "core/Event.h"
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"

#include <vector>

namespace Engine
{
class GameObject;
}

namespace Vostrel
{
class GameSettings;
namespace TankControllers
{
class TankInputModule;
}
} // namespace Vostrel

namespace Vostrel::UI
{
class Modal;

class InGameOptionsMenu : public Utilities::Singleton<InGameOptionsMenu>
{
public:
    Engine::Ref<Engine::GameObject> m_SettingsMenuTemplate;
    Engine::Event<> paused;
    Engine::Event<> resumed;

    static void Reflect(Engine::Fields<InGameOptionsMenu>& f);

    void OnOptionsClicked();
    void OnReturnToGameClicked();
    void OnBailClicked();
    void ShowSettingsMenu();

    Modal* settingsModal() const { return m_SettingsModal.Get(); }
    float oldTimeScale() const { return m_OldTimeScale; }

protected:
    void Awake() override;

private:
    bool isSinglePlayer() const;
    void ToggleInput(bool isActive);
    void BailSinglePlayer();
    void BailMultiplayer();

    std::vector<Engine::Ref<TankControllers::TankInputModule>> m_InputModules;
    std::vector<bool> m_SwitchedOff; // per module: enabled until the menu switched it off
    bool m_HasInputModules = false;
    float m_OldTimeScale = 1;
    Engine::Ref<GameSettings> m_Settings;
    Engine::Ref<Modal> m_SettingsModal;
};
} // namespace Vostrel::UI
