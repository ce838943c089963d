/*
 * Shows the matchmaking service's matches one page at a time. Update asks for the current page
 * when the refresh time comes, and ChangePage asks for a neighbouring one; both go through
 * RequestPage, which numbers the request and locks the page buttons. OnGuiMatchList takes the
 * answer to the newest request, moves the current page and rebuilds the rows from the template.
 * The current page changes only with a successful answer, apart from the reset to the first page
 * in OnEnable.
 */
#include "ui/lobby/LobbyServerList.h"

#include "core/Log.h"
#include "networking/NetworkManager.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"
#include "ui/UIEvent.h"
#include "ui/lobby/LobbyServerEntry.h"
#include "ui/lobby/MenuPopup.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyServerList, "LobbyServerList");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyServerList, ChangePage);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyServerList, RefreshList);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::LobbyServerList, OnBackClick);

namespace Vostrel::UI
{
using Networking::NetworkManager;

void LobbyServerList::Reflect(Engine::Fields<LobbyServerList>& f)
{
    f.Field("m_PageSize", &LobbyServerList::m_PageSize)
        .Field("m_ListAutoRefreshTime", &LobbyServerList::m_ListAutoRefreshTime)
        .Field("m_NextButton", &LobbyServerList::m_NextButton)
        .Field("m_PreviousButton", &LobbyServerList::m_PreviousButton)
        .Field("m_PageNumber", &LobbyServerList::m_PageNumber)
        .Field("m_ServerListRect", &LobbyServerList::m_ServerListRect)
        .Field("m_ServerEntryTemplate", &LobbyServerList::m_ServerEntryTemplate)
        .Field("m_NoServerFound", &LobbyServerList::m_NoServerFound);
}

void LobbyServerList::OnEnable()
{
    if (!m_NetManager)
        m_NetManager = NetworkManager::s_Instance();
    m_CurrentPage = m_PreviousPage = m_NewPage = 0;
    m_AnsweredRequest = ++m_LatestRequest; // whatever was asked while hidden is stale now
    ClearRows();
    if (m_NoServerFound)
        m_NoServerFound->SetActive(false);
    // Due at once, so the next Update asks for the first page.
    m_NextRefreshTime = Engine::Time::time();
    m_Trouble.Start(m_NetManager.Get(), gameObject());
}

void LobbyServerList::OnDisable()
{
    m_Trouble.Stop();
}

void LobbyServerList::Update()
{
    if (Engine::Time::time() < m_NextRefreshTime)
        return;
    RequestPage(m_CurrentPage);
    m_NextRefreshTime = Engine::Time::time() + m_ListAutoRefreshTime;
}

// Asks for nothing itself: it makes the refresh due, and the next Update requests the current page
// and restarts the interval.
void LobbyServerList::RefreshList()
{
    m_NextRefreshTime = Engine::Time::time();
}

void LobbyServerList::ChangePage(int dir)
{
    // Pages count from 0, so stepping back from the first page stays there. While the no-match
    // notice shows, either direction asks for the first page again.
    const int target = std::max(0, m_CurrentPage + dir);
    RequestPage(m_NoServerFound && m_NoServerFound->activeSelf() ? 0 : target);
}

void LobbyServerList::RequestPage(int page)
{
    if (!m_NetManager || !m_NetManager->matchMaker())
        return;
    m_NewPage = page;
    // If request 6 goes out before 5 is answered, the answer to 5 fails the comparison below and
    // changes nothing.
    const int request = ++m_LatestRequest;
    // Locked while the request runs, since a second press would still count from the old
    // m_CurrentPage.
    if (m_NextButton)
        m_NextButton->SetInteractable(false);
    if (m_PreviousButton)
        m_PreviousButton->SetInteractable(false);
    Engine::Log::Debug("Requesting match list");
    Engine::Ref<LobbyServerList> self(this);
    m_NetManager->ListMatches(
        page, m_PageSize,
        [self, request, page](bool success, const std::string& extraInfo,
                              const std::vector<Engine::Matchmaking::MatchInfoSnapshot>& matches)
        {
            if (!self || request != self->m_LatestRequest)
                return;
            self->m_AnsweredRequest = request;
            self->OnGuiMatchList(success, extraInfo, matches, page);
        });
}

void LobbyServerList::OnGuiMatchList(bool success, const std::string&,
                                     const std::vector<Engine::Matchmaking::MatchInfoSnapshot>& matches,
                                     int page)
{
    // A failed request keeps the rows and page number already shown.
    if (!success)
        return;
    if (m_NextButton)
        m_NextButton->SetInteractable(true);
    if (m_PreviousButton)
        m_PreviousButton->SetInteractable(true);
    // Kept so that an empty page can be undone: from page 0, Next asks for page 1, and if that is
    // empty m_CurrentPage goes back to 0.
    m_PreviousPage = m_CurrentPage;
    m_CurrentPage = page;

    if (matches.empty())
    {
        if (m_CurrentPage == 0)
        {
            if (m_NoServerFound)
                m_NoServerFound->SetActive(true);
            ClearRows();
            if (m_NextButton)
                m_NextButton->SetInteractable(false);
            if (m_PreviousButton)
                m_PreviousButton->SetInteractable(false);
            if (m_PageNumber)
                m_PageNumber->gameObject().SetActive(false);
        }
        // An empty later page leaves the shown page as it was.
        m_CurrentPage = m_PreviousPage;
        return;
    }

    if (m_PreviousButton)
        m_PreviousButton->SetInteractable(m_CurrentPage > 0);
    // A full page may have another after it: with a page size of 6, six matches enable Next and
    // four disable it.
    if (m_NextButton)
        m_NextButton->SetInteractable(static_cast<int>(matches.size()) == m_PageSize);
    if (m_NoServerFound)
        m_NoServerFound->SetActive(false);
    if (m_PageNumber)
    {
        m_PageNumber->gameObject().SetActive(true);
        m_PageNumber->SetText(std::to_string(m_CurrentPage + 1));
    }

    ClearRows();
    if (!m_ServerEntryTemplate || !m_ServerListRect)
        return;
    for (size_t i = 0; i < matches.size(); ++i)
    {
        Engine::GameObject& row = world().Instantiate(*m_ServerEntryTemplate, &m_ServerListRect->transform());
        row.SetActive(true);
        // Colours follow rows counted from one, so index 0 gets the odd colour.
        if (LobbyServerEntry* entry = row.GetComponent<LobbyServerEntry>())
            entry->Populate(matches[i], i % 2 == 0 ? s_OddServerColor : s_EvenServerColor);
    }
}

void LobbyServerList::OnBackClick()
{
    if (m_NetManager)
        m_NetManager->Disconnect();
    MenuPopup::ShowDefaultPanel(gameObject());
}

// Goes by the LobbyServerEntry component, so other children of the list stay. The template carries
// one too and must therefore live outside m_ServerListRect.
void LobbyServerList::ClearRows()
{
    if (!m_ServerListRect)
        return;
    Engine::Transform& parent = m_ServerListRect->transform();
    for (int i = 0; i < parent.childCount(); ++i)
        if (parent.GetChild(i).gameObject().GetComponent<LobbyServerEntry>())
            world().Destroy(parent.GetChild(i).gameObject());
}
} // namespace Vostrel::UI
