/*
 * Runs a discovery responder while this device hosts a multiplayer lobby that can be joined.
 * Update checks the condition every frame instead of waiting for events: it stops the responder
 * when ShouldAnswer fails, starts it when it is missing, and otherwise refreshes the session
 * before polling. Session dereferences the network manager unchecked, so it may be called only
 * after ShouldAnswer has returned true.
 */
#include "networking/LanSessionAnnouncer.h"

#include "core/Format.h"
#include "core/Log.h"
#include "map/MapDetails.h"
#include "match/GameSettings.h"
#include "match/rules/ModeDetails.h"
#include "networking/LanDiscovery.h"
#include "networking/NetworkManager.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <stdexcept>

ENGINE_REGISTER_COMPONENT(Vostrel::Networking::LanSessionAnnouncer, "LanSessionAnnouncer");

namespace Vostrel::Networking
{
void LanSessionAnnouncer::Reflect(Engine::Fields<LanSessionAnnouncer>& f)
{
    f.Field("m_RetryInterval", &LanSessionAnnouncer::m_RetryInterval);
}

void LanSessionAnnouncer::Awake()
{
    // The menu scene loaded again brings a copy; the one travelling with the manager stays.
    if (s_instance && s_instance.Get() != this)
        return;
    s_instance = this;
}

void LanSessionAnnouncer::OnDisable()
{
    m_Responder.Stop();
}

void LanSessionAnnouncer::OnDestroy()
{
    m_Responder.Stop();
    // A duplicate going away must not clear the reference to the registered announcer.
    if (s_instance.Get() == this)
        s_instance.Reset();
}

bool LanSessionAnnouncer::ShouldAnswer() const
{
    const NetworkManager* net = NetworkManager::s_Instance();
    // Only the manager's own announcer speaks, and only for a lobby that can still be joined.
    return s_instance.Get() == this && net && &net->gameObject() == &gameObject() &&
           NetworkManager::s_IsServer && net->state() == NetworkState::InLobby && !net->isSinglePlayer();
}

Engine::Net::Lan::SessionInfo LanSessionAnnouncer::Session() const
{
    const NetworkManager& net = *NetworkManager::s_Instance();
    const GameSettings* settings = GameSettings::s_Instance();
    // Without a mode the generated name falls back to FFA, while the mode id below stays empty.
    const Rules::ModeDetails* mode = settings ? settings->mode() : nullptr;
    Engine::Net::Lan::SessionInfo info;
    info.name = m_SessionName.empty() ? Engine::Format("|{0}| Vostrel", mode ? mode->abbreviation() : "FFA")
                                      : m_SessionName;
    info.mode = mode ? mode->id() : std::string();
    info.map = settings && settings->map() ? settings->map()->id() : std::string();
    // The counts are sent as single bytes, so they are clamped before the cast; 300 would
    // otherwise wrap to 44.
    info.players = static_cast<uint8_t>(std::clamp(net.playerCount(), 0, 255));
    info.maxPlayers = static_cast<uint8_t>(std::clamp(net.m_MultiplayerMaxPlayers, 1, 255));
    info.gamePort = net.serverPort();
    info.networkId = net.matchInfo() ? net.matchInfo()->networkId : 0;
    return info;
}

void LanSessionAnnouncer::Update()
{
    if (!ShouldAnswer())
    {
        if (m_Responder.running())
            m_Responder.Stop();
        return;
    }
    const double now = Engine::Time::unscaledTime();
    if (!m_Responder.running())
    {
        // After a failed start at time 100 with the default interval of 5, frames before 105
        // return here instead of trying and logging again.
        if (now < m_NextStartAttempt)
            return;
        try
        {
            m_Responder.Start(LanDiscovery::Config());
            Engine::Log::Debug(Engine::Format("[net] answering on the local network (discovery port {0})",
                                              static_cast<int>(LanDiscovery::Config().port)));
        }
        catch (const std::runtime_error& e)
        {
            Engine::Log::Warning(std::string("[net] not visible on the local network: ") + e.what());
            m_NextStartAttempt = now + m_RetryInterval;
            return;
        }
    }
    // The session is set before polling so that queries handled in this poll are answered with
    // this frame's data.
    m_Responder.SetSession(Session());
    m_Responder.Poll(now);
}
} // namespace Vostrel::Networking
