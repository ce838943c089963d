#pragma once
// One player's row in the lobby: name, colour, tank and ready state of a network player record;
// the owner edits its own row, every other row only shows.
#include "core/Color.h"
#include "core/Event.h"
#include "core/Fields.h"
#include "networking/NetworkPlayer.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Text.h"

#include <string>

namespace Vostrel::Networking
{
class NetworkManager;
} // namespace Vostrel::Networking

namespace Vostrel::UI
{
class LobbyPlayer : public Engine::Behaviour
{
public:
    // Names are typed freely on every device; both name inputs keep to the host's limit.
    static constexpr int NAME_CHARACTER_LIMIT = Networking::NetworkPlayer::NAME_CHARACTER_LIMIT;
    // Shown for a tank index the library does not hold (a record whose tank the host refused).
    static inline const std::string UNKNOWN_TANK = "?";

    Engine::Ref<Engine::UI::Button> m_ColorButton;
    Engine::Ref<Engine::UI::Image> m_ColorTag;
    Engine::Ref<Engine::UI::InputField> m_NameInput;
    Engine::Ref<Engine::UI::Button> m_ReadyButton;
    Engine::Ref<Engine::GameObject> m_WaitingLabel;
    Engine::Ref<Engine::GameObject> m_ReadyLabel;
    Engine::Ref<Engine::UI::Button> m_TankSelectButton;
    Engine::Ref<Engine::UI::Text> m_TankIndexText;
    Engine::Ref<Engine::UI::Image> m_ColorButtonImage;

    static void Reflect(Engine::Fields<LobbyPlayer>& f);

    void Init(Networking::NetworkPlayer& netPlayer);
    void UpdateValues();
    void RefreshJoinButton();
    void DeactivateInteractables();
    void OnColorClicked();
    void OnReadyClicked();
    void OnNameChanged(const std::string& str);
    void OnTankClicked();
    void ChangeReadyButtonColor(const Engine::Color& colour);

    Networking::NetworkPlayer* netPlayer() const { return m_NetPlayer.Get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool owned() const;
    void SetupLocalPlayer();
    void SetupRemotePlayer();
    void SetNameInputOpen(bool open);
    void ShowReadyButton(bool shown);

    Engine::Ref<Networking::NetworkPlayer> m_NetPlayer;
    Engine::Ref<Networking::NetworkManager> m_NetManager;
    Engine::EventHandle m_ValuesHandler = 0, m_JoinedHandler = 0, m_LeftHandler = 0;
};
} // namespace Vostrel::UI
