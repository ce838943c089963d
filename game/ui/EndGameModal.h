#pragma once
// Base of the result screens: shown on the main camera's plane, continue leaves the match.
#include "core/Fields.h"
#include "scene/Ref.h"
#include "ui/Modal.h"

#include <string>

namespace Engine::UI
{
class Button;
class Text;
} // namespace Engine::UI

namespace Vostrel::Rules
{
class RulesProcessor;
}

namespace Vostrel::UI
{
class EndGameModal : public Modal
{
public:
    static constexpr float PLANE_DISTANCE = 32;

    Engine::Ref<Engine::UI::Button> m_ContinueButton;
    Engine::Ref<Engine::UI::Text> m_TitleTextbox;

    static void Reflect(Engine::Fields<EndGameModal>& f);

    void Show() override;
    virtual void SetRulesProcessor(Rules::RulesProcessor* rules);
    void SetEndMessage(const std::string&) {}
    void SetTitleText(const std::string& title);
    void OnContinueClick();
    Rules::RulesProcessor* rulesProcessor() const { return m_RulesProcessor.Get(); }

protected:
    void PointCanvasAtMainCamera();
    void ClearTheOverlays();

    Engine::Ref<Rules::RulesProcessor> m_RulesProcessor;
};
} // namespace Vostrel::UI
