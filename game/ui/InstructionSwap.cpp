/*
 * Switches between two sets of instructions as the input method changes. Start subscribes
 * ChangeInput to a static event of TankInputModule and OnDestroy unsubscribes it.
 */
#include "ui/InstructionSwap.h"

#include "core/Platform.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "tank/TankInputModule.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::InstructionSwap, "InstructionSwap");

namespace Vostrel::UI
{
using TankControllers::TankInputModule;

void InstructionSwap::Start()
{
    // Outside the editor the touch set shows until an event says otherwise; in the editor both
    // objects keep their state until then.
    if (!Engine::Platform::RunningInEditor())
        ChangeInput(true);
    m_Handle = TankInputModule::s_InputMethodChanged.Add([this](bool isTouch) { ChangeInput(isTouch); });
}

void InstructionSwap::OnDestroy()
{
    // The event is static and can outlive this object, which its handler captures.
    if (m_Handle)
        TankInputModule::s_InputMethodChanged.Remove(m_Handle);
    m_Handle = 0;
}

void InstructionSwap::ChangeInput(bool isTouch)
{
    if (m_MobileInstructions)
        m_MobileInstructions->SetActive(isTouch);
    if (m_DesktopInstructions)
        m_DesktopInstructions->SetActive(!isTouch);
}
} // namespace Vostrel::UI
