/*
 * Keeps the enabled back buttons in a shared stack and lets only the last one answer Escape.
 * Enabling pushes a button, disabling takes it out from wherever it stands, and each Update tests
 * key, frame and position before acting.
 */
#include "ui/BackButton.h"

#include "input/Input.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(Vostrel::UI::BackButton, "BackButton");

namespace Vostrel::UI
{
void BackButton::OnEnable()
{
    m_BackButton = GetComponent<Engine::UI::Button>();
    s_buttonStack.emplace_back(this);
}

void BackButton::OnDisable()
{
    // Entries whose object is gone are dropped too, or a dead one on top would block the rest.
    std::erase_if(s_buttonStack,
                  [this](const Engine::Ref<BackButton>& entry) { return !entry || entry == this; });
}

bool BackButton::MayAct() const
{
    if (s_buttonStack.empty() || s_buttonStack.back() != this)
        return false;
    // A blocker may have no button of its own; it acts (by doing nothing) all the same.
    if (!m_BackButton)
        return true;
    return m_BackButton->IsInteractable() && m_BackButton->isActiveAndEnabled();
}

void BackButton::Update()
{
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::Escape))
        return;
    const int64_t frame = Engine::Time::frameCount();
    if (s_HandledFrame == frame || !MayAct())
        return;
    // Marked before the press, which may enable a button that updates later this frame.
    s_HandledFrame = frame;
    OnBackPressed();
}

void BackButton::OnBackPressed()
{
    if (m_BackButton)
        m_BackButton->Press();
}
} // namespace Vostrel::UI
