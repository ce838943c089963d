#pragma once
// A text box that pulses while it waits for input and holds still while it is being typed in.
#include "scene/RefFields.h"
#include "ui/InputField.h"
#include "ui/PulsingUIGroup.h"

namespace Vostrel::UI
{
class PulsingInputBox : public PulsingUIGroup
{
public:
    Engine::Ref<Engine::UI::InputField> m_Input;
    bool m_IsFocused = false;

    static void Reflect(Engine::Fields<PulsingInputBox>& f)
    {
        f.Base<PulsingUIGroup>().Field("m_Input", &PulsingInputBox::m_Input);
    }

    void Update() override;
};
} // namespace Vostrel::UI
