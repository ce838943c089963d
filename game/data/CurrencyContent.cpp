/*
 * Grants the gears through AddCurrency, which also saves the profile and notifies listeners;
 * without a PlayerDataManager nothing is granted.
 */
#include "data/CurrencyContent.h"

#include "data/PlayerDataManager.h"
#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_ASSET(Vostrel::IAP::CurrencyContent, "CurrencyContent");

namespace Vostrel::IAP
{
void CurrencyContent::Award()
{
    if (auto* profile = Data::PlayerDataManager::s_Instance())
        profile->AddCurrency(m_Gears);
}
} // namespace Vostrel::IAP
