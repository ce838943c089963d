/*
 * Routes popup and page requests to the main menu when it exists and otherwise to the scene's own
 * objects. The menu and network manager are looked up on each use, so nothing is kept between
 * calls.
 */
#include "ui/lobby/MenuPopup.h"

#include "networking/NetworkManager.h"
#include "scene/GameObject.h"
#include "ui/LobbyInfoPanel.h"
#include "ui/MainMenuUI.h"

namespace Vostrel::UI::MenuPopup
{
void Show(Engine::World& world, const std::string& text, bool withButton, std::function<void()> onButton)
{
    LobbyInfoPanel* popup = nullptr;
    if (MainMenuUI* menu = MainMenuUI::s_Instance())
        popup = menu->m_InfoPanel.Get();
    // Also reached when the menu exists but has no info panel. If the search finds none either,
    // the text isn't shown and onButton is dropped.
    if (!popup)
        popup = world.FindObjectOfType<LobbyInfoPanel>(true);
    if (popup)
        popup->Display(text, std::move(onButton), withButton);
}

void Hide(Engine::World& world)
{
    if (MainMenuUI* menu = MainMenuUI::s_Instance())
        menu->HideInfoPopup();
    else if (LobbyInfoPanel* popup = world.FindObjectOfType<LobbyInfoPanel>(true))
        popup->gameObject().SetActive(false);
}

void ShowConnecting(Engine::World& world, bool reconnectMatchmakingClient)
{
    if (MainMenuUI* menu = MainMenuUI::s_Instance())
    {
        menu->ShowConnectingModal(reconnectMatchmakingClient);
        return;
    }
    Show(world, MainMenuUI::CONNECTING_TEXT, true,
         [reconnectMatchmakingClient]
         {
             // Looked up at the press, as the manager may have gone since the popup opened.
             Networking::NetworkManager* net = Networking::NetworkManager::s_Instance();
             if (!net)
                 return;
             net->Disconnect();
             if (reconnectMatchmakingClient)
                 net->StartMatchingmakingClient();
         });
}

void ShowDefaultPanel(Engine::GameObject& closing)
{
    if (MainMenuUI* menu = MainMenuUI::s_Instance())
        menu->ShowDefaultPanel();
    else
        closing.SetActive(false);
}

void LeaveNetworkGame(Engine::GameObject& closing, const std::string& message)
{
    Engine::World& world = closing.world();
    // Closing the screen comes first: LobbyServerList stops its watch when disabled, so that its
    // handlers are gone before Disconnect.
    ShowDefaultPanel(closing);
    Show(world, message, true);
    if (Networking::NetworkManager* net = Networking::NetworkManager::s_Instance())
        net->Disconnect();
}
} // namespace Vostrel::UI::MenuPopup
