#pragma once
// A window shown over the menus: Show() makes it visible and interactable, CloseModal() hides it.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/RefFields.h"
#include "ui/CanvasGroup.h"

namespace Vostrel::UI
{
class Modal : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::CanvasGroup> m_PanelGroup; // may be unset

    virtual void CloseModal();
    virtual void Show();
    virtual void EnableInteractivity();
    virtual void DisableInteractivity();

    static void Reflect(Engine::Fields<Modal>& f) { f.Field("m_PanelGroup", &Modal::m_PanelGroup); }
};
} // namespace Vostrel::UI
