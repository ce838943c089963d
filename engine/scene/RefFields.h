#pragma once
// JSON forms of Ref<T> fields. References resolve after every object of the
// document exists:
//   null                                      no reference
//   "Parent/Child"                            an object by path in the document
//   {"path": "Parent/Child", "component": "Name"}   a component on it
//   {"template": "units/Unit", "path": "Arm"}      an object (or component) of a template
//   {"asset": "explosions/Small"}             a data asset
// In a scene, paths start at a root object's name; in a template, at the template
// root ("" is the root itself).
#include "core/Fields.h"
#include "scene/Asset.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"

#include <functional>

namespace Engine
{
struct RefRequest
{
    Json authored;
    std::string fieldPath;
    // Picks the wanted target on a found object; `named` restricts to one component type.
    std::function<Object*(GameObject&, const ComponentType* named)> pick;
    std::function<bool(Object&)> accepts; // for assets
    std::function<void(Object*)> assign;
};

// A field context that can resolve references (scene, template and asset loading, cloning).
class ObjectResolver : public FieldContext
{
public:
    using FieldContext::FieldContext;
    virtual void Defer(RefRequest request) = 0;
    virtual Json WriteRef(const Object* target) = 0;
};

namespace Detail
{
template <typename T> Object* PickOn(GameObject& go, const ComponentType* named)
{
    if constexpr (std::is_same_v<T, GameObject>)
        return &go;
    else if constexpr (std::is_same_v<T, Transform>)
        return &go.transform();
    else
    {
        for (const auto& c : go.components())
        {
            if (named && c->type() != named)
                continue;
            if (dynamic_cast<T*>(c.get()))
                return c.get();
        }
        return nullptr;
    }
}

[[noreturn]] void FailNoResolver(FieldContext& ctx);
} // namespace Detail

template <typename T> struct FieldTraits<Ref<T>>
{
    static void Read(const Json& j, Ref<T>& v, FieldContext& ctx)
    {
        auto* resolver = dynamic_cast<ObjectResolver*>(&ctx);
        if (!resolver)
            Detail::FailNoResolver(ctx);
        v.Reset();
        if (j.is_null())
            return;
        RefRequest r;
        r.authored = j;
        r.fieldPath = ctx.FieldPath();
        r.pick = &Detail::PickOn<T>;
        r.accepts = [](Object& o) { return dynamic_cast<T*>(&o) != nullptr; };
        r.assign = [&v](Object* o) { v = Ref<T>(o ? dynamic_cast<T*>(o) : nullptr); };
        resolver->Defer(std::move(r));
    }
    static Json Write(const Ref<T>& v, FieldContext& ctx)
    {
        auto* resolver = dynamic_cast<ObjectResolver*>(&ctx);
        if (!resolver)
            Detail::FailNoResolver(ctx);
        const T* target = v.Get();
        if (!target)
            return nullptr;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>)
            object = target;
        else
            object = dynamic_cast<const Object*>(target);
        return resolver->WriteRef(object);
    }
};
} // namespace Engine
