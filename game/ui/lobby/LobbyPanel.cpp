#include "ui/lobby/LobbyPanel.h"

#include "networking/NetworkManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyPanel, "LobbyPanel");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyPanel, OnBackClick);

namespace Vostrel::UI
{
void LobbyPanel::Back()
{
    if (auto* net = Networking::NetworkManager::s_Instance())
        net->Disconnect();
    // The main menu's default page takes over when the lobby closes.
    gameObject().SetActive(false);
}
} // namespace Vostrel::UI
