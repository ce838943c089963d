#pragma once
// The loading screen that covers every scene change: one instance for the whole run, kept
// across scene loads and drawn in front of every other canvas.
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

    Engine::Ref<FadingGroup> m_Fader;
    float m_FadeTime = 0.5f;

    static void Reflect(Engine::Fields<LoadingModal>& f)
    {
        f.Base<Modal>().Field("m_FadeTime", &LoadingModal::m_FadeTime);
    }

    FadingGroup* fader() const { return m_Fader.Get(); }
    // Fully shown and idle: a scene change may go ahead.
    bool readyToTransition() const;

    void FadeIn();
    void FadeOut();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline Engine::Ref<LoadingModal> s_instance;
};
} // namespace Vostrel::UI
