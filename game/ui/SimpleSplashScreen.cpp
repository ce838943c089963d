/*
 * Runs the opening screen: Start fades the title in and hands over to the pulsing prompt, while
 * Update waits for a key. A key press does not wait for the fade to finish.
 */
#include "ui/SimpleSplashScreen.h"

#include "input/Input.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_COMPONENT(Vostrel::UI::SimpleSplashScreen, "SimpleSplashScreen");
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::SimpleSplashScreen, ProgressToNextScene);

namespace Vostrel::UI
{
void SimpleSplashScreen::Start()
{
    if (!m_FadingGroup)
        return;
    // The callback captures its own Ref to the prompt instead of this screen, so it does not
    // depend on the screen still existing.
    Engine::Ref<PulsingUIGroup> pulse = m_PulsingGroup;
    m_FadingGroup->StartFade(
        Fade::In, m_FadeTime,
        [pulse]
        {
            if (pulse)
                pulse->StartPulse(Fade::In);
        },
        true);
}

void SimpleSplashScreen::Update()
{
    if (Engine::Input::anyKeyDown())
        ProgressToNextScene();
}

void SimpleSplashScreen::ProgressToNextScene()
{
    // A further key press or click during loading must not request the scene a second time.
    if (!world().isLoadingScene())
        world().LoadScene(m_SceneName);
}
} // namespace Vostrel::UI
