/*
 * Copies the player name from the profile into the label, as plain text; without a profile or
 * label the old text stays.
 */
#include "ui/lobby/NamePanel.h"

#include "data/PlayerDataManager.h"
#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::NamePanel, "NamePanel");

namespace Vostrel::UI
{
void NamePanel::Refresh()
{
    const Data::PlayerDataManager* profile = Data::PlayerDataManager::s_Instance();
    if (profile && m_NameLabel)
    {
        m_NameLabel->m_RichText = false; // the name is whatever the player typed
        m_NameLabel->SetText(profile->playerName());
    }
}
} // namespace Vostrel::UI
