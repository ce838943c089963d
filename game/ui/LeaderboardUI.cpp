/*
 * Turns a vector of leaderboard elements into row objects under its own transform. Each Setup
 * first clears the previous rows, then copies the template once per element, keeping the given
 * order. m_UiElementInstances holds the spawned rows so the next clear can find them.
 */
#include "ui/LeaderboardUI.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/RefFields.h"
#include "scene/World.h"
#include "ui/LeaderboardElement.h"
#include "ui/LeaderboardUIElement.h"

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::LeaderboardUI, "LeaderboardUI");

void LeaderboardUI::Reflect(Engine::Fields<LeaderboardUI>& f)
{
    f.Field("m_UiElementTemplate", &LeaderboardUI::m_UiElementTemplate);
}

void LeaderboardUI::Setup(const std::vector<LeaderboardElement>& elements)
{
    // Clearing precedes the template check, so a missing template leaves an empty list rather than
    // old rows.
    ClearUiElements();
    if (!m_UiElementTemplate)
        return;
    for (const LeaderboardElement& element : elements)
    {
        Engine::GameObject& row = world().Instantiate(m_UiElementTemplate->gameObject(), &transform());
        LeaderboardUIElement* ui = row.GetComponent<LeaderboardUIElement>();
        ui->Setup(element);
        m_UiElementInstances.emplace_back(ui);
    }
}

void LeaderboardUI::ClearUiElements()
{
    // An empty reference is skipped, but the vector is still emptied, so a second call in a row
    // does nothing.
    for (auto it = m_UiElementInstances.rbegin(); it != m_UiElementInstances.rend(); ++it)
        if (*it)
        {
            // Out of the layout now; the object itself goes at the end of the frame.
            (*it)->gameObject().SetActive(false);
            world().Destroy((*it)->gameObject());
        }
    m_UiElementInstances.clear();
}
} // namespace Vostrel::UI
