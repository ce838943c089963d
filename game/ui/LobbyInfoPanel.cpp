/*
 * Fills the popup with a message and rewires its one button on each call, then activates the panel
 * once its content is set.
 */
#include "ui/LobbyInfoPanel.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LobbyInfoPanel, "LobbyInfoPanel");

namespace Vostrel::UI
{
void LobbyInfoPanel::Display(const std::string& info, std::function<void()> buttonClbk, bool displayButton)
{
    if (m_InfoText)
        m_InfoText->SetText(info);
    if (m_SingleButton)
    {
        m_SingleButton->gameObject().SetActive(displayButton);
        // The listeners of the previous message go first, or its callback would run again on this
        // press.
        m_SingleButton->onClick.RemoveAllListeners();
        if (buttonClbk)
            m_SingleButton->onClick.AddListener(std::move(buttonClbk));
        Engine::Ref<LobbyInfoPanel> self(this);
        m_SingleButton->onClick.AddListener(
            [self]
            {
                if (self)
                    self->gameObject().SetActive(false);
            });
    }
    // With no button the panel stays until other code deactivates it.
    if (m_BackBlocker)
        m_BackBlocker->gameObject().SetActive(!displayButton);
    gameObject().SetActive(true);
}
} // namespace Vostrel::UI
