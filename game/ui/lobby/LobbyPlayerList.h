#pragma once
// The lobby's list of player rows; on the host it starts the match once everyone is ready.
#include "core/Event.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

namespace Vostrel::Networking
{
class NetworkManager;
class NetworkPlayer;
} // namespace Vostrel::Networking

namespace Vostrel::UI
{
class LobbyPlayer;

class LobbyPlayerList : public Engine::Behaviour
{
public:
    // Held as a reference: it reads absent once the menu scene is gone.
    static inline Engine::Ref<LobbyPlayerList> s_Instance;

    Engine::Ref<Engine::GameObject> m_PlayerListContentTransform;
    Engine::Ref<Engine::GameObject> m_WarningDirectPlayServer;

    static void Reflect(Engine::Fields<LobbyPlayerList>& f)
    {
        f.Field("m_PlayerListContentTransform", &LobbyPlayerList::m_PlayerListContentTransform)
            .Field("m_WarningDirectPlayServer", &LobbyPlayerList::m_WarningDirectPlayServer);
    }

    void AddPlayer(LobbyPlayer& player);
    void DisplayDirectServerWarning(bool enabled);

protected:
    void Awake() override { s_Instance = this; }
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<Networking::NetworkManager> m_NetManager;
    Engine::EventHandle m_Joined = 0, m_Left = 0, m_Readied = 0;
};
} // namespace Vostrel::UI
