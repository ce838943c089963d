#pragma once
// The back key (Escape, a device's back button) presses the most recently enabled back
// button, and only that one; one key press acts once, even when pressing it enables
// another back button during the same frame.
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "ui/Button.h"

#include <cstdint>
#include <vector>

namespace Vostrel::UI
{
class BackButton : public Engine::Behaviour
{
public:
    // The enabled back buttons in the order they were enabled.
    static inline std::vector<Engine::Ref<BackButton>> s_buttonStack;

    Engine::Ref<Engine::UI::Button> m_BackButton;

    virtual void OnBackPressed();

    void Update() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool MayAct() const;
    // The frame whose back key press has been handled.
    static inline int64_t s_HandledFrame = -1;
};
} // namespace Vostrel::UI
