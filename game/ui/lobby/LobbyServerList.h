#pragma once
// The list of listed matches, a page at a time, refreshed while it shows.
#include "core/Color.h"
#include "core/Event.h"
#include "core/Fields.h"
#include "matchmaking/MatchInfoSnapshot.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/lobby/NetworkTroubleWatch.h"

#include <string>
#include <vector>

namespace Vostrel::Networking
{
class NetworkManager;
}

namespace Vostrel::UI
{
class LobbyServerList : public Engine::Behaviour
{
public:
    static inline const Engine::Color s_OddServerColor{1, 1, 1, 1};
    static inline const Engine::Color s_EvenServerColor{0.94f, 0.94f, 0.94f, 1};

    int m_PageSize = 6;
    float m_ListAutoRefreshTime = 60;
    Engine::Ref<Engine::UI::Button> m_NextButton;
    Engine::Ref<Engine::UI::Button> m_PreviousButton;
    Engine::Ref<Engine::UI::Text> m_PageNumber;
    Engine::Ref<Engine::GameObject> m_ServerListRect;
    Engine::Ref<Engine::GameObject> m_ServerEntryTemplate; // root carries a LobbyServerEntry
    Engine::Ref<Engine::GameObject> m_NoServerFound;

    static void Reflect(Engine::Fields<LobbyServerList>& f);

    void ChangePage(int dir);
    void RefreshList();
    void OnBackClick();
    void RequestPage(int page);
    // page: the page the answered request asked for.
    void OnGuiMatchList(bool success, const std::string& extraInfo,
                        const std::vector<Engine::Matchmaking::MatchInfoSnapshot>& matches, int page);

    int currentPage() const { return m_CurrentPage; }
    bool waitingForAnswer() const { return m_AnsweredRequest != m_LatestRequest; }
    void Update() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ClearRows();

    double m_NextRefreshTime = 0;
    int m_CurrentPage = 0;
    int m_PreviousPage = 0;
    int m_NewPage = 0;
    // Only the latest request's answer is shown; earlier ones still in flight are dropped.
    int m_LatestRequest = 0;
    int m_AnsweredRequest = 0;
    Engine::Ref<Networking::NetworkManager> m_NetManager;
    NetworkTroubleWatch m_Trouble;
};
} // namespace Vostrel::UI
