/*
 * Subscribes one shared reaction to four network events and, on any of them, has MenuPopup close
 * the screen and leave the game.
 */
#include "ui/lobby/NetworkTroubleWatch.h"

#include "networking/NetworkManager.h"
#include "ui/lobby/MenuPopup.h"

namespace Vostrel::UI
{
void NetworkTroubleWatch::Start(Networking::NetworkManager* net, Engine::GameObject& screen)
{
    // A second Start must not leave the earlier handlers subscribed.
    Stop();
    if (!net)
        return;
    m_Net = net;
    m_Screen = &screen;
    auto leave = [this](const std::string& message)
    {
        if (m_Screen)
            MenuPopup::LeaveNetworkGame(*m_Screen, message);
    };
    // Stop removes by position, so this order must match the indexes there, and a new event needs
    // the count of 4 changed too.
    m_Handles = {
        net->clientDisconnected.Add([leave](auto&) { leave(HOST_LEFT_TEXT); }),
        net->clientError.Add([leave](auto&, int) { leave(CONNECTION_ERROR_TEXT); }),
        net->serverError.Add([leave](auto&, int) { leave(CONNECTION_ERROR_TEXT); }),
        net->matchDropped.Add([leave] { leave(HOST_LEFT_TEXT); }),
    };
}

void NetworkTroubleWatch::Stop()
{
    if (m_Net && m_Handles.size() == 4)
    {
        m_Net->clientDisconnected.Remove(m_Handles[0]);
        m_Net->clientError.Remove(m_Handles[1]);
        m_Net->serverError.Remove(m_Handles[2]);
        m_Net->matchDropped.Remove(m_Handles[3]);
    }
    m_Handles.clear();
    m_Net.Reset();
}
} // namespace Vostrel::UI
