#pragma once
// Lays its text out afresh when its rectangle changes size: the text is switched off for a
// frame and on again.
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <cstdint>

namespace Vostrel::UI
{
class LabelScaling : public Engine::Behaviour, public Engine::UI::IRectSizeListener
{
public:
    bool m_IsWaitingToBeReEnabled = false;

    void OnRectTransformDimensionsChange() override;
    void LateUpdate() override;

private:
    Engine::UI::Text* LazyLoadLabel();

    Engine::Ref<Engine::UI::Text> m_Label;
    int64_t m_DisabledFrame = -1;
};
} // namespace Vostrel::UI
