#pragma once
// Network trouble while a lobby screen shows: a lost host or a dropped match, or a client or
// server error, takes the player back to the main menu with a message and ends the game.
#include "core/Event.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"

#include <string>
#include <vector>

namespace Vostrel::Networking
{
class NetworkManager;
}

namespace Vostrel::UI
{
class NetworkTroubleWatch
{
public:
    static inline const std::string CONNECTION_ERROR_TEXT = "A connection error occurred";
    static inline const std::string HOST_LEFT_TEXT = "Host left the lobby :(";

    NetworkTroubleWatch() = default;
    NetworkTroubleWatch(const NetworkTroubleWatch&) = delete;
    NetworkTroubleWatch& operator=(const NetworkTroubleWatch&) = delete;
    ~NetworkTroubleWatch() { Stop(); }

    // While watching, trouble hides `screen` (through the menu's default page).
    void Start(Networking::NetworkManager* net, Engine::GameObject& screen);
    void Stop();

private:
    Engine::Ref<Networking::NetworkManager> m_Net;
    Engine::Ref<Engine::GameObject> m_Screen;
    std::vector<Engine::EventHandle> m_Handles;
};
} // namespace Vostrel::UI
