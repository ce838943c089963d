/*
 * Shows the name and description of the mode at the current index, refreshed through AssignByIndex
 * once Awake has set the list length.
 */
#include "ui/ModeSelect.h"

#include "match/rules/ModeList.h"
#include "scene/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::ModeSelect, "ModeSelect");

namespace Vostrel::UI
{
void ModeSelect::Awake()
{
    m_ListLength = m_ModeList ? m_ModeList->Count() : 0;
    HandleBounds();
    AssignByIndex();
}

const Rules::ModeDetails* ModeSelect::selectedMode() const
{
    // With 3 modes, index 2 is the last accepted and 3 gives null.
    if (!m_ModeList || m_CurrentIndex < 0 || m_CurrentIndex >= m_ModeList->Count())
        return nullptr;
    return &(*m_ModeList)[m_CurrentIndex];
}

void ModeSelect::AssignByIndex()
{
    const Rules::ModeDetails* mode = selectedMode();
    // Without a mode the texts are cleared, so no earlier choice stays visible.
    if (m_ModeName)
        m_ModeName->SetText(mode ? mode->modeName() : std::string());
    if (m_Description)
        m_Description->SetText(mode ? mode->description() : std::string());
}
} // namespace Vostrel::UI
