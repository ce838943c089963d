#pragma once
// Tells listing devices on the local network about the game this device hosts: while a
// multiplayer host waits in its lobby, discovery queries get its name, mode, map and seats.
// Sits beside the network manager and travels with it between scenes.
#include "core/Fields.h"
#include "net/LanResponder.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <string>

namespace Vostrel::Networking
{
class LanSessionAnnouncer : public Engine::Behaviour
{
public:
    // Seconds before a responder that could not start is tried again.
    float m_RetryInterval = 5;

    static void Reflect(Engine::Fields<LanSessionAnnouncer>& f);
    static LanSessionAnnouncer* s_Instance() { return s_instance.Get(); }

    // The name the match is told under, as listed: "|MODE| name" (the create-game panel's).
    void SetSessionName(std::string name) { m_SessionName = std::move(name); }
    const std::string& sessionName() const { return m_SessionName; }
    bool answering() const { return m_Responder.running(); }
    const Engine::Net::Lan::LanResponder& responder() const { return m_Responder; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool ShouldAnswer() const;
    Engine::Net::Lan::SessionInfo Session() const;

    static inline Engine::Ref<LanSessionAnnouncer> s_instance;

    Engine::Net::Lan::LanResponder m_Responder;
    std::string m_SessionName;
    double m_NextStartAttempt = 0;
};
} // namespace Vostrel::Networking
