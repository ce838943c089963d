#pragma once
// Base of every popup screen: shown and closed as a whole, its widget group made
// interactable while it shows.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/CanvasGroup.h"

namespace Vostrel::UI
{
class Modal : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::CanvasGroup> m_PanelGroup; // may be unset

    static void Reflect(Engine::Fields<Modal>& f) { f.Field("m_PanelGroup", &Modal::m_PanelGroup); }

    virtual void CloseModal();
    virtual void Show();
    virtual void EnableInteractivity();
    virtual void DisableInteractivity();
};
} // namespace Vostrel::UI
