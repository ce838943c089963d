#pragma once
// The loading screen that covers every scene change: one instance for the whole run, kept
// across scene loads and drawn in front of every other canvas.
#include "core/Event.h"
#include "scene/Ref.h"
#include "ui/FadingGroup.h"
#include "ui/Modal.h"

namespace Vostrel::UI
{
class LoadingModal : public Modal
{
public:
    static constexpr int SORTING_ORDER = 30000;

    static LoadingModal* s_Instance() { return s_instance.Get(); }

    // Raised when a fade-out has uncovered the screen and the modal has closed: what waits
    // for the new scene to be seen (the HUD, say) starts here.
    Engine::Event<> fadedOut;

    Engine::Ref<FadingGroup> m_Fader;
    float m_FadeTime = 0.5f;

    static void Reflect(Engine::Fields<LoadingModal>& f)
    {
        f.Base<Modal>().Field("m_FadeTime", &LoadingModal::m_FadeTime);
    }

    FadingGroup* fader() const { return m_Fader.Get(); }
    // Fully shown and idle: a scene change may go ahead.
    bool readyToTransition() const;
    // The cover is up, fading or fully shown.
    bool isShowing() const;

    void FadeIn();
    // FadeIn, unless the cover is already up or on its way up (a second request for the same
    // scene change must not start the fade again from nothing).
    void Cover();
    void FadeOut();
    // Fades out and then runs `whenFadedOut`; a cover that is not showing runs it at once.
    void FadeOutOrFire(std::function<void()> whenFadedOut);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void FadeOutThen(std::function<void()> whenFadedOut);

    static inline Engine::Ref<LoadingModal> s_instance;
};
} // namespace Vostrel::UI
