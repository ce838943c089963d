/*
 * Holds two instruction objects and keeps one shown and the other hidden, according to a touch
 * flag.
 */
#pragma once
// Shows the touch or the keyboard-and-mouse instructions, following the input in use.
#include "core/Event.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

namespace Vostrel::UI
{
class InstructionSwap : public Engine::Behaviour
{
public:
    // Either may be left unset; ChangeInput then switches just the other.
    Engine::Ref<Engine::GameObject> m_MobileInstructions, m_DesktopInstructions;

    static void Reflect(Engine::Fields<InstructionSwap>& f)
    {
        f.Field("m_MobileInstructions", &InstructionSwap::m_MobileInstructions)
            .Field("m_DesktopInstructions", &InstructionSwap::m_DesktopInstructions);
    }

    void ChangeInput(bool isTouch);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // Zero stands for no subscription, which OnDestroy checks before removing.
    Engine::EventHandle m_Handle = 0;
};
} // namespace Vostrel::UI
