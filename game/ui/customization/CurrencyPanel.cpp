/*
 * Writes the profile's currency into the text and listens for changes only between OnEnable and
 * OnDisable.
 */
#include "ui/customization/CurrencyPanel.h"

#include "data/PlayerDataManager.h"
#include "scene/ComponentRegistry.h"

#include <string>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::CurrencyPanel, "CurrencyPanel");

namespace Vostrel::UI
{
using Data::PlayerDataManager;

void CurrencyPanel::RefreshCurrency()
{
    const PlayerDataManager* profile = PlayerDataManager::s_Instance();
    if (profile && m_CurrencyText)
        m_CurrencyText->SetText(std::to_string(profile->currency()));
}

void CurrencyPanel::OnEnable()
{
    RefreshCurrency();
    // The handler ignores the amount it is passed and reads the profile again. Testing the handle
    // keeps a second handler from being added.
    if (PlayerDataManager* profile = PlayerDataManager::s_Instance(); profile && !m_Subscription)
        m_Subscription = profile->onCurrencyChanged.Add([this](int) { RefreshCurrency(); });
}

void CurrencyPanel::OnDisable()
{
    RefreshCurrency();
    if (PlayerDataManager* profile = PlayerDataManager::s_Instance(); profile && m_Subscription)
        profile->onCurrencyChanged.Remove(m_Subscription);
    // Reset even when the profile is gone, so the next OnEnable can subscribe again.
    m_Subscription = 0;
}
} // namespace Vostrel::UI
