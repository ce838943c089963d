#pragma once
// A network game played from the command line, without menus: the host creates a listed
// match, waits for its players and starts it; a guest lists, joins and readies up. It takes
// the parts the lobby panels and the end screen play in the windowed game, and reports to
// the terminal and the event log.
#include "Arguments.h"
#include "BotGuests.h"
#include "EmbeddedMatchmaker.h"
#include "TerminalMatchFeed.h"
#include "core/Event.h"

#include "net/EnetEndpoint.h"
#include "net/LanBrowser.h"
#include "net/LanResponder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Engine
{
class World;
}
namespace Vostrel::Networking
{
class NetworkManager;
}

class HeadlessNetGame
{
public:
    HeadlessNetGame(Engine::World& world, const AppArguments& args);
    ~HeadlessNetGame();
    HeadlessNetGame(const HeadlessNetGame&) = delete;
    HeadlessNetGame& operator=(const HeadlessNetGame&) = delete;

    // Before the first scene loads: the event log and the matchmaker. Throws std::runtime_error.
    void Prepare();
    // After the first scene loaded: start hosting or joining.
    void Begin();
    // Once per frame, after the world stepped.
    void Frame();
    // Leaves the game (the host destroys its match, a guest drops out) and ends the bots.
    void Shutdown();

    bool finished() const { return m_Finished; }
    int exitCode() const { return m_ExitCode; }

private:
    Vostrel::Networking::NetworkManager& Manager();
    double Now() const;
    void ApplyMatchSettings();
    void BeginHost();
    void BeginDirectHost();
    // The host tells listing devices on the local network of its match while in the lobby.
    void StartAnswering();
    Engine::Net::Lan::LanConfig LanConfig() const;
    void AnswerFrame();
    // A --lan guest joins the first match it hears of.
    void LanSearchFrame();
    void BeginJoin();
    void StartBots(uint64_t networkId);
    void GuestListFrame();
    void Join(uint64_t networkId);
    void ReadyUpFrame();
    void HostLobbyFrame();
    void GameFrame();
    void DriveOwnTank();
    // The host's traffic per guest while the match is played (from the first round on).
    void StartTrafficWindow();
    void ReportTraffic();
    void OnEvent(const std::string& event);
    void OnSceneChanged(const std::string& scene);
    void Finish(int code, const std::string& message);
    void ReportOnce(const std::string& text);
    bool InMatch() const;
    std::string MatchName() const;

    Engine::World& m_World;
    const AppArguments& m_Args;
    std::unique_ptr<EmbeddedMatchmaker> m_Embedded;
    std::unique_ptr<TerminalMatchFeed> m_Feed;
    std::string m_MatchmakerUrl;
    BotGuests m_Bots;
    Engine::Net::Lan::LanResponder m_LanAnswers;
    Engine::Net::Lan::LanBrowser m_LanSearch;
    bool m_LanSearching = false;
    uint64_t m_LanNetworkId = 0;
    Engine::EventHandle m_SceneHandle = 0;
    Engine::EventHandle m_DisconnectHandle = 0;
    Engine::EventHandle m_EventHandle = 0;
    bool m_Finished = false;
    int m_ExitCode = 0;
    double m_NextAttempt = 0;
    double m_NextReady = 0;
    double m_ResultsAt = 0;
    double m_CompleteAt = 0;
    double m_FinishAt = 0;
    bool m_Listing = false;
    bool m_StartWhenReady = false;
    bool m_SawGameScene = false;
    bool m_PlayedAMatch = false;
    bool m_NoBot = false;
    std::string m_LastReport;
    struct TrafficWindow
    {
        bool open = false;
        double start = 0;
        double netSeconds = 0;
        double handlerSeconds = 0;
        uint64_t netFrames = 0;
        uint64_t hostDatagrams = 0; // every datagram the host's socket sent, to any peer
        std::map<int, Engine::Net::Traffic> links;
    } m_Traffic;
};
