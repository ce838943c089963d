#pragma once
// The create-game panel: the host names a match, picks its map and mode and lists it with the
// matchmaking service (the lobby opens once the service has made it), or hosts it on this
// network alone, as a Direct game that local-network discovery tells of.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/InputField.h"

#include <string>

namespace Vostrel::Networking
{
class NetworkManager;
}

namespace Vostrel::UI
{
class MainMenuUI;
class MapSelect;
class ModeSelect;

class CreateGame : public Engine::Behaviour
{
public:
    static inline const std::string NO_NAME_TEXT = "Host name should be created.";
    static inline const std::string CREATE_FAILED_TEXT = "Failed! No internet connection detected :(";
    static inline const std::string HOST_FAILED_TEXT = "Cannot host here: the game's port is in use.";
    // Keeps "|MODE| name" inside the service's 128 bytes even when every character takes four.
    static constexpr int MATCH_NAME_CHARACTER_LIMIT = 24;

    Engine::Ref<Engine::UI::InputField> m_MatchNameInput;
    Engine::Ref<MapSelect> m_MapSelect;
    Engine::Ref<ModeSelect> m_ModeSelect;

    static void Reflect(Engine::Fields<CreateGame>& f);

    void OnCreateClicked();
    void StartMatchmakingGame();
    // "Host on this network": a Direct game, without the matchmaking service.
    void OnHostOnNetworkClicked();
    void OnBackClicked();

    // The name a match is listed under: "|{mode abbreviation}| {typed name}".
    std::string ListedName() const;

protected:
    void Start() override;

private:
    // The settings take the selected map and mode, discovery the listed name.
    void PrepareMatch();
    void OnMatchCreated(bool success);

    Engine::Ref<MainMenuUI> m_MenuUi;
    Engine::Ref<Networking::NetworkManager> m_NetManager;
};
} // namespace Vostrel::UI
