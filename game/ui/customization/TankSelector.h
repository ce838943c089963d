#pragma once
// Steps through the tank library with the arrow buttons and keeps working copies of the
// tank, decoration and colour shown; the preview turntable follows every change. The copies
// are taken from the profile when the selector is enabled and written back only by the
// confirming buttons of the screens built on it.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Button.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
class TankDragPreview;

class TankSelector : public Engine::Behaviour
{
public:
    bool m_FilterLockedItems = false; // step only through owned tanks
    Engine::Ref<Engine::UI::Slider> m_SpeedSlider;
    Engine::Ref<Engine::UI::Slider> m_RefireRateSlider;
    Engine::Ref<Engine::UI::Slider> m_ArmorSlider;
    Engine::Ref<Engine::UI::Text> m_TankName;
    Engine::Ref<TankDragPreview> m_TankDragPreview;
    Engine::Ref<Engine::UI::Button> m_NextButton;
    Engine::Ref<Engine::UI::Button> m_PreviousButton;
    bool m_Capitalize = false;
    int m_CurrentIndex = 0;
    int m_CurrentDecoration = -1;
    int m_CurrentDecorationMaterial = 0;

    static void Reflect(Engine::Fields<TankSelector>& f);

    virtual void ResetSelections();
    virtual void UpdateTankStats(int index);
    // The arrow buttons: +1 or -1.
    void ChangeTankButton(int direction);
    void ChangeDecoration(int decorationIndex);
    void ChangeCurrentDecorationColour(int decorationColour);
    int GetCurrentPreviewDecoration() const;
    static int Wrap(int indexToWrap, int arraySize);
    static void SetActivationOfButton(Engine::UI::Button* button, bool active);
    // Owned, or unlocked for today: a tank the player may drive.
    static bool IsTankUsable(int index);

protected:
    void OnEnable() override;
    // Owned and not merely today's trial: a tank the owned-only filter steps to.
    static bool IsTankAvailable(int index);
    // The turntable shows the current tank with the current decoration and colour.
    void ShowCurrentOnTurntable() const;
};
} // namespace Vostrel::UI
