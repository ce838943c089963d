#pragma once
// The first screen: fades its title in, then pulses its prompt; any key or touch opens the menu.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/FadingGroup.h"
#include "ui/PulsingUIGroup.h"

#include <string>

namespace Vostrel::UI
{
class SimpleSplashScreen : public Engine::Behaviour
{
public:
    std::string m_SceneName = "LobbyScene";
    float m_FadeTime = 2;
    Engine::Ref<FadingGroup> m_FadingGroup;
    Engine::Ref<PulsingUIGroup> m_PulsingGroup;

    static void Reflect(Engine::Fields<SimpleSplashScreen>& f)
    {
        f.Field("m_SceneName", &SimpleSplashScreen::m_SceneName)
            .Field("m_FadeTime", &SimpleSplashScreen::m_FadeTime)
            .Field("m_FadingGroup", &SimpleSplashScreen::m_FadingGroup)
            .Field("m_PulsingGroup", &SimpleSplashScreen::m_PulsingGroup);
    }

    void ProgressToNextScene();
    void Update() override;

protected:
    void Start() override;
};
} // namespace Vostrel::UI
