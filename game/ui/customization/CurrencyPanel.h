/*
 * Pairs a text with a single event subscription, taken in OnEnable and given back in OnDisable.
 */
#pragma once
// Shows the profile's gears and follows every change of them.
#include "core/Event.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
class CurrencyPanel : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_CurrencyText;

    static void Reflect(Engine::Fields<CurrencyPanel>& f)
    {
        f.Field("m_CurrencyText", &CurrencyPanel::m_CurrencyText);
    }

    void RefreshCurrency();

protected:
    void Start() override { RefreshCurrency(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    // Zero means not subscribed; both OnEnable and OnDisable test for it.
    Engine::EventHandle m_Subscription = 0;
};
} // namespace Vostrel::UI
