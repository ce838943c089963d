#pragma once
// Takes drag gestures over the preview image and turns the turntable with them.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/EventHandlers.h"

#include <glm/vec2.hpp>

namespace Vostrel::UI
{
class TankRotator;

class TankDragPreview : public Engine::Behaviour,
                        public Engine::UI::IBeginDragHandler,
                        public Engine::UI::IDragHandler,
                        public Engine::UI::IEndDragHandler
{
public:
    Engine::Ref<TankRotator> m_TankRotator; // the running turntable when unset

    static void Reflect(Engine::Fields<TankDragPreview>& f)
    {
        f.Field("m_TankRotator", &TankDragPreview::m_TankRotator);
    }

    void OnBeginDrag(Engine::UI::PointerEventData& data) override;
    void OnDrag(Engine::UI::PointerEventData& data) override;
    void OnEndDrag(Engine::UI::PointerEventData& data) override;

private:
    TankRotator* rotator() const;

    glm::vec2 m_StartingPosition{0.0f};
};
} // namespace Vostrel::UI
