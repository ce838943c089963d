/*
 * Keeps one loading cover alive across scene loads and fades it in and out over the screen. Awake
 * claims the static s_instance, through which the rest of the game reaches the cover. FadeOut and
 * FadeOutOrFire both end in FadeOutThen, which closes the modal, runs the caller's callback and
 * then raises fadedOut, in that order.
 */
#include "ui/LoadingModal.h"

#include "core/Log.h"
#include "data/_AdSupervisor.h"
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
        // The whole hierarchy has to persist, since a root destroyed with its scene would take
        // this child along.
        Engine::GameObject& root = transform().root().gameObject();
        world().DontDestroyOnLoad(root);
        if (auto* canvas = GetComponentInParent<Engine::UI::Canvas>())
            canvas->SetSortingOrder(SORTING_ORDER);
    }
    m_Fader = GetComponent<FadingGroup>();
}

void LoadingModal::OnDestroy()
{
    // A rejected duplicate gets this call too, and without the comparison it would clear the slot
    // of the instance in use.
    if (s_instance.Get() == this)
        s_instance.Reset();
}

bool LoadingModal::readyToTransition() const
{
    // A hidden modal can be idle as well, so being active is checked too.
    return m_Fader && m_Fader->currentFade() == Fade::None && gameObject().activeInHierarchy();
}

bool LoadingModal::isShowing() const
{
    return gameObject().activeInHierarchy();
}

void LoadingModal::FadeIn()
{
    // The menu's banner advert goes with the menu.
    if (auto* ads = _AdSupervisor::Instance())
        ads->RemoveBanner();
    Show();
    if (m_Fader)
        m_Fader->StartFade(Fade::In, m_FadeTime, nullptr, true);
}

void LoadingModal::Cover()
{
    // A cover fading in or standing still is left alone; one in Fade::Out is turned round by
    // FadeIn.
    if (isShowing() && (!m_Fader || m_Fader->currentFade() != Fade::Out))
        return;
    FadeIn();
}

void LoadingModal::FadeOut()
{
    FadeOutThen(nullptr);
}

void LoadingModal::FadeOutOrFire(std::function<void()> whenFadedOut)
{
    if (!isShowing())
    {
        if (whenFadedOut)
            whenFadedOut();
        return;
    }
    FadeOutThen(std::move(whenFadedOut));
}

void LoadingModal::FadeOutThen(std::function<void()> whenFadedOut)
{
    Show();
    Engine::Ref<LoadingModal> self(this);
    auto finish = [self, whenFadedOut = std::move(whenFadedOut)]
    {
        // The fade may end after the modal is gone, so the reference is tested before use.
        if (!self)
            return;
        self->CloseModal();
        if (whenFadedOut)
            whenFadedOut();
        self->fadedOut();
    };
    if (!m_Fader)
    {
        finish();
        return;
    }
    m_Fader->StartFade(Fade::Out, m_FadeTime, std::move(finish), true);
}
} // namespace Vostrel::UI
