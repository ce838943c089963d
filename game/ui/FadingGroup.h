#pragma once
// Fades the opacity of the widget group on its object in or out over unscaled time, so fades
// run while the game is paused; runs a completion action when a fade ends.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "ui/CanvasGroup.h"
#include "ui/Fade.h"

#include <functional>

namespace Vostrel::UI
{
class FadingGroup : public Engine::Behaviour
{
public:
    using Action = std::function<void()>;

    Engine::Ref<Engine::UI::CanvasGroup> m_PanelGroup;
    Fade m_Fade = Fade::None;
    float m_FadeTime = 1;
    float m_FadeOutValue = 0;
    // Kept after it runs: the next completion runs it again unless it is replaced.
    Action m_FinishFade;

    static void Reflect(Engine::Fields<FadingGroup>& f)
    {
        f.Field("m_Fade", &FadingGroup::m_Fade)
            .Field("m_FadeTime", &FadingGroup::m_FadeTime)
            .Field("m_FadeOutValue", &FadingGroup::m_FadeOutValue);
    }

    Fade currentFade() const { return m_Fade; }
    float fadeStep() const;
    float alpha() const;

    void StartFade(Fade fade, float fadeTime, Action finishFade, bool reactivate);
    void FadeOutToValue(float fadeTime, float fadeOutValue, Action finishFade);
    // An inactive group never advances, so its callback runs at once.
    void StartFadeOrFireEvent(Fade fade, float fadeTime, Action finishFade);
    void StopFade(bool setVisible);
    void EndFade();
    void FireEvent();

    void Update() override;

protected:
    void Awake() override;

private:
    void SetAlpha(float alpha);
    void FadeInStep();
    void FadeOutStep();

    float m_AlphaWithoutGroup = 1;
};
} // namespace Vostrel::UI
