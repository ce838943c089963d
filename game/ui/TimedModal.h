#pragma once
// A modal that runs a callback once its timer (unscaled seconds) has run out while it shows.
// It does not close itself; the match uses it as its error panel.
#include "scene/Ref.h"
#include "ui/Modal.h"

#include <functional>

namespace Vostrel::UI
{
class TimedModal : public Modal
{
public:
    static TimedModal* s_Instance() { return s_instance.Get(); }

    float m_Timer = 0;
    std::function<void()> m_Callback;
    bool m_IsTiming = true;

    static void Reflect(Engine::Fields<TimedModal>& f)
    {
        f.Base<Modal>().Field("m_Timer", &TimedModal::m_Timer);
    }

    void SetupTimer(float timer, std::function<void()> callback);

    void Update() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline Engine::Ref<TimedModal> s_instance;
};
} // namespace Vostrel::UI
