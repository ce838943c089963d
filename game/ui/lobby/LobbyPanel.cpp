/*
 * Leaves the network game first and then returns to the default menu panel, which is shown even
 * when there is no network manager to disconnect.
 */
#include "ui/lobby/LobbyPanel.h"

#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"
#include "ui/lobby/MenuPopup.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyPanel, "LobbyPanel");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyPanel, OnBackClick);

namespace Vostrel::UI
{
void LobbyPanel::Back()
{
    if (auto* net = Networking::NetworkManager::s_Instance())
        net->Disconnect();
    MenuPopup::ShowDefaultPanel(gameObject());
}
} // namespace Vostrel::UI
