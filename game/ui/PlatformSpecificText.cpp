/*
 * Replaces the text of the label on the same object with m_Mobile at Awake, whatever the platform.
 */
#include "ui/PlatformSpecificText.h"

#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Text.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::PlatformSpecificText, "PlatformSpecificText");

namespace Vostrel::UI
{
void PlatformSpecificText::Awake()
{
    if (auto* text = GetComponent<Engine::UI::Text>())
        text->SetText(m_Mobile);
}
} // namespace Vostrel::UI
