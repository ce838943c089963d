#pragma once
// An on/off control; its mark graphic shows while on.
#include "ui/Selectable.h"
#include "ui/UIEvent.h"

namespace Engine::UI
{
class Toggle final : public Selectable, public IPointerClickHandler
{
public:
    UIEvent<bool> onValueChanged;

    bool isOn() const { return m_IsOn; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Graphic* graphic() const { return m_Graphic.Get(); }

    void Awake() override;
    void OnPointerClick(PointerEventData& data) override;

    static void Reflect(Fields<Toggle>& f)
    {
        f.Base<Selectable>()
            .Field("m_IsOn", &Toggle::m_IsOn)
            .Field("m_Graphic", &Toggle::m_Graphic)
            .Field("m_OnValueChanged", &Toggle::onValueChanged);
    }

    bool m_IsOn = true;
    Ref<Graphic> m_Graphic;

private:
    void UpdateMark();
};
} // namespace Engine::UI
