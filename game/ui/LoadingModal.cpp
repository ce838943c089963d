#include "ui/LoadingModal.h"

#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "scene/World.h"
#include "ui/Canvas.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::LoadingModal, "LoadingModal");

namespace Vostrel::UI
{
void LoadingModal::Awake()
{
    if (s_instance && s_instance.Get() != this)
    {
        Engine::Log::Debug("<color=lightblue>Trying to create a second instance of LoadingModal</color");
        world().Destroy(gameObject());
    }
    else
    {
        s_instance = this;
        Engine::GameObject& root = transform().root().gameObject();
        world().DontDestroyOnLoad(root);
        if (auto* canvas = GetComponentInParent<Engine::UI::Canvas>())
            canvas->SetSortingOrder(SORTING_ORDER);
    }
    m_Fader = GetComponent<FadingGroup>();
}

void LoadingModal::OnDestroy()
{
    if (s_instance.Get() == this)
        s_instance.Reset();
}

bool LoadingModal::readyToTransition() const
{
    return m_Fader && m_Fader->currentFade() == Fade::None && gameObject().activeInHierarchy();
}

void LoadingModal::FadeIn()
{
    // The banner advert is removed here once adverts exist.
    Show();
    if (m_Fader)
        m_Fader->StartFade(Fade::In, m_FadeTime, nullptr, true);
}

void LoadingModal::FadeOut()
{
    Show();
    if (!m_Fader)
    {
        CloseModal();
        return;
    }
    Engine::Ref<LoadingModal> self(this);
    m_Fader->StartFade(
        Fade::Out, m_FadeTime,
        [self]
        {
            if (self)
                self->CloseModal();
        },
        true);
}
} // namespace Vostrel::UI
