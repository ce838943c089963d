#pragma once
// The menu's info popup: a message, with or without a button that closes it.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/BackButtonBlocker.h"
#include "ui/Button.h"
#include "ui/Text.h"

#include <functional>
#include <string>

namespace Vostrel::UI
{
class LobbyInfoPanel : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_InfoText;
    Engine::Ref<Engine::UI::Text> m_ButtonText; // not used
    Engine::Ref<Engine::UI::Button> m_SingleButton;
    Engine::Ref<BackButtonBlocker> m_BackBlocker;

    static void Reflect(Engine::Fields<LobbyInfoPanel>& f)
    {
        f.Field("m_InfoText", &LobbyInfoPanel::m_InfoText)
            .Field("m_ButtonText", &LobbyInfoPanel::m_ButtonText)
            .Field("m_SingleButton", &LobbyInfoPanel::m_SingleButton)
            .Field("m_BackBlocker", &LobbyInfoPanel::m_BackBlocker);
    }

    // A press on the button runs buttonClbk (if any), then closes the popup. Without a
    // button the back key is blocked while the message shows.
    void Display(const std::string& info, std::function<void()> buttonClbk, bool displayButton);
};
} // namespace Vostrel::UI
