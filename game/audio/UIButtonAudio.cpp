#include "audio/UIButtonAudio.h"

#include "audio/UIAudioManager.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "ui/Button.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::Audio::UIButtonAudio, "UIButtonAudio");
ENGINE_REGISTER_UI_METHOD(Vostrel::Audio::UIButtonAudio, OnClick);

namespace Vostrel::Audio
{
void UIButtonAudio::Awake()
{
    // Bound here so every button that carries one clicks, without an authored call each.
    if (auto* button = GetComponent<Engine::UI::Button>())
    {
        Engine::Ref<UIButtonAudio> self(this);
        button->onClick.AddListener(
            [self]
            {
                if (self)
                    self->OnClick();
            });
    }
}

void UIButtonAudio::OnClick()
{
    if (auto* player = UIAudioManager::s_Instance())
        player->PlayButtonEffect(m_OverrideClip);
}
} // namespace Vostrel::Audio
