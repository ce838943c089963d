#pragma once
// Lays its text out afresh when its rectangle changes size, and when the HUD shows: the text
// is switched off for a frame and on again.
#include "core/Event.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <cstdint>

namespace Vostrel::UI
{
class HUDController;

class LabelScaling : public Engine::Behaviour, public Engine::UI::IRectSizeListener
{
public:
    bool m_IsWaitingToBeReEnabled = false;

    void OnRectTransformDimensionsChange() override;
    void LateUpdate() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::UI::Text* LazyLoadLabel();
    void Relayout();

    Engine::Ref<Engine::UI::Text> m_Label;
    int64_t m_DisabledFrame = -1;
    Engine::Ref<HUDController> m_Hud;
    Engine::EventHandle m_HudHandle = 0;
};
} // namespace Vostrel::UI
