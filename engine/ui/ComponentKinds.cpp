#include "ui/ComponentKinds.h"

#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/RectMask2D.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/Shadow.h"
#include "ui/Text.h"

#include <typeinfo>
#include <unordered_map>

namespace Engine::UI
{
namespace
{
uint16_t Classify(const Component& c)
{
    uint16_t kinds = 0;
    auto is = [&](auto* cast, ComponentKind kind) { kinds |= cast ? kind : 0; };
    is(dynamic_cast<const Canvas*>(&c), KindCanvas);
    is(dynamic_cast<const RectTransform*>(&c), KindRectTransform);
    is(dynamic_cast<const ContentSizeFitter*>(&c), KindContentSizeFitter);
    is(dynamic_cast<const LayoutGroup*>(&c), KindLayoutGroup);
    is(dynamic_cast<const CanvasGroup*>(&c), KindCanvasGroup);
    is(dynamic_cast<const Selectable*>(&c), KindSelectable);
    is(dynamic_cast<const RectMask2D*>(&c), KindRectMask2D);
    is(dynamic_cast<const Graphic*>(&c), KindGraphic);
    is(dynamic_cast<const InputField*>(&c), KindInputField);
    is(dynamic_cast<const Shadow*>(&c), KindShadow);
    is(dynamic_cast<const LayoutElement*>(&c), KindLayoutElement);
    is(dynamic_cast<const Text*>(&c), KindText);
    return kinds;
}
} // namespace

uint16_t KindsOf(const Component& component)
{
    // Worked out once per class, then kept on each component (a class seen through two type_info
    // objects is classified twice, never wrongly). One table per thread, as worlds may step on
    // threads of their own.
    constexpr uint16_t kKnown = 1 << 15;
    if (const uint16_t tags = component.classTags())
        return static_cast<uint16_t>(tags & ~kKnown);
    thread_local std::unordered_map<const std::type_info*, uint16_t> s_Kinds;
    const std::type_info* type = &typeid(component);
    auto it = s_Kinds.find(type);
    if (it == s_Kinds.end())
        it = s_Kinds.emplace(type, Classify(component)).first;
    component.SetClassTags(static_cast<uint16_t>(it->second | kKnown));
    return it->second;
}
} // namespace Engine::UI
