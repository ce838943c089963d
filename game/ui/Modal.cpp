/*
 * Opens and closes a popup by activating its game object, and switches input on its widget group
 * separately.
 */
#include "ui/Modal.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::Modal, "Modal");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::Modal, CloseModal);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::Modal, Show);

namespace Vostrel::UI
{
void Modal::CloseModal()
{
    gameObject().SetActive(false);
}

void Modal::Show()
{
    gameObject().SetActive(true);
    // Interactivity is restored on opening, so a modal closed after DisableInteractivity does not
    // come back unresponsive.
    EnableInteractivity();
}

void Modal::EnableInteractivity()
{
    if (m_PanelGroup)
        m_PanelGroup->SetInteractable(true);
}

void Modal::DisableInteractivity()
{
    if (m_PanelGroup)
        m_PanelGroup->SetInteractable(false);
}
} // namespace Vostrel::UI
