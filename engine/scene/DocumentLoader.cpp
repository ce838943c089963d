/*
 * Builds game objects from JSON in two passes and writes live objects back to JSON for copying.
 * The first pass creates objects, components and children and sets plain values, while references
 * are queued through Defer; ResolveReferences must follow once the whole document is built, since
 * a reference may name an object that comes later. The mode decides what a path is relative to and
 * whether "$id" values are recorded. A copy needs one loader for both directions, because
 * WriteCopy records the outside objects that Resolve later looks up. Errors leave through Fail,
 * and the parentless objects built so far stay in roots() for the caller to discard.
 */
#include "scene/DocumentLoader.h"

#include "core/GlmFields.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/World.h"

#include <algorithm>
#include <set>

namespace Engine
{
namespace
{
// The two "$" keys are what WriteObject adds; they are accepted in every mode but used only when
// building a copy.
const std::set<std::string> kObjectKeys = {"name",     "tag",      "layer",       "active",
                                           "position", "rotation", "scale",       "components",
                                           "children", "$id",      "$transformId"};
const std::set<std::string> kInstanceKeys = {"template",  "name",       "tag",      "layer",
                                             "active",    "position",   "rotation", "scale",
                                             "overrides", "components", "children"};

// Shortens JSON for error messages: text over 80 bytes becomes its first 77 and three dots, 80 in
// all.
std::string Describe(const Json& j)
{
    std::string s = j.dump();
    return s.size() > 80 ? s.substr(0, 77) + "..." : s;
}

// Template files whose instances this thread is building: an instance is built straight from
// its file, not through Content::Template and its guard, so a template holding an instance of
// itself would recurse until the stack overflows.
thread_local std::set<std::string> t_InstancesBuilding;

// Marks a file as being built for as long as the guard lives, so the mark also goes when building
// throws.
struct InstanceBuilding
{
    explicit InstanceBuilding(std::string file) : file(std::move(file))
    {
        // this->file is needed: the parameter of the same name has already been moved from.
        t_InstancesBuilding.insert(this->file);
    }
    ~InstanceBuilding() { t_InstancesBuilding.erase(file); }
    InstanceBuilding(const InstanceBuilding&) = delete;
    InstanceBuilding& operator=(const InstanceBuilding&) = delete;
    std::string file;
};
} // namespace

namespace Detail
{
void FailNoResolver(FieldContext& ctx)
{
    ctx.Fail("object references can only be read inside scenes, templates and assets");
}
} // namespace Detail

DocumentLoader::DocumentLoader(World& world, std::string file, SceneSlot slot, Mode mode)
    : ObjectResolver(std::move(file)), m_World(world), m_Slot(slot), m_Mode(mode)
{
}

void DocumentLoader::BuildScene(const Json& document)
{
    if (!document.is_object())
        Fail("a scene document is an object with an \"objects\" array");
    auto objects = document.find("objects");
    // A missing "objects" key is allowed, but one that is present must be an array.
    if (objects == document.end())
        return; // an empty scene
    if (!objects->is_array())
        Fail("\"objects\" must be an array");
    for (const Json& object : *objects)
        BuildObject(object, nullptr);
}

GameObject& DocumentLoader::BuildObject(const Json& j, Transform* parent)
{
    if (!j.is_object())
        Fail("expected an object description, got " + Describe(j));
    // The "template" key alone decides the form, and each form has its own set of allowed keys.
    if (j.contains("template"))
        return BuildTemplateInstance(j, parent);
    return BuildPlain(j, parent);
}

// Creates the object and links it to its parent before reading its content, so components and
// children attach to something already in place. If a later step fails, the half-built object is
// still reachable through its parent or m_Roots.
GameObject& DocumentLoader::BuildPlain(const Json& j, Transform* parent)
{
    // Checked before anything is created, so a misspelt key fails instead of being ignored.
    for (auto& [key, value] : j.items())
        if (!kObjectKeys.count(key))
            Fail("unknown key '" + key + "' in object " + Describe(j.value("name", Json("?"))));
    // Read ahead of ReadCommon because both NewObject and the error scope below need the name.
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end())
    {
        if (!it->is_string())
            Fail("an object's \"name\" must be a string");
        name = it->get<std::string>();
    }
    // m_Slot applies only to an object without a parent; a child is linked under its parent here
    // and is not listed in m_Roots.
    GameObject& go = m_World.NewObject(name, parent ? SceneSlot::Active : m_Slot);
    if (parent)
    {
        // Both directions of the link are written by hand and must agree.
        go.transform().m_Parent = parent;
        parent->m_Children.push_back(&go.transform());
    }
    else
        m_Roots.push_back(&go);
    // Only the outermost object of a template sets the base; its children find it set and leave
    // it. Restoring it at the end clears it again once that object is done.
    Transform* savedBase = m_Base;
    // A template's paths start at its root, also when an instance is built under a parent.
    if (m_Mode == Mode::Template && !m_Base)
        m_Base = &go.transform();

    Scope scope(*this, name);
    if (m_Mode == Mode::Copy)
    {
        // Links the original's id to the new object. If the original had id 12 and its transform
        // 13, a copied reference {"$id": 13} later lands on the new transform.
        if (auto it = j.find("$id"); it != j.end())
            m_CopyMap[it->get<uint64_t>()] = &go;
        // Transform references inside the copy must land on the copy's transforms too.
        if (auto it = j.find("$transformId"); it != j.end())
            m_CopyMap[it->get<uint64_t>()] = &go.transform();
    }
    ReadCommon(go, j);
    if (auto it = j.find("components"); it != j.end())
    {
        if (!it->is_array())
            Fail("\"components\" must be an array");
        for (const Json& c : *it)
            ReadComponent(go, c);
    }
    if (auto it = j.find("children"); it != j.end())
    {
        if (!it->is_array())
            Fail("\"children\" must be an array");
        for (const Json& child : *it)
            BuildObject(child, &go.transform());
    }
    m_Base = savedBase;
    return go;
}

// Builds the template with a loader of its own, then lays the instance's keys over the result:
// common values, overrides, extra components, extra children. Later steps win, so the template's
// values act as defaults.
GameObject& DocumentLoader::BuildTemplateInstance(const Json& j, Transform* parent)
{
    for (auto& [key, value] : j.items())
        if (!kInstanceKeys.count(key))
            Fail("unknown key '" + key + "' in template instance " + Describe(j["template"]));
    if (!j["template"].is_string())
        Fail("\"template\" must be a content path string");
    std::string path = j["template"].get<std::string>();
    Content& content = m_World.content();
    std::filesystem::path file = content.TemplatePath(path);
    // Normalised so that different spellings of one file match: "enemies/./orc" and "enemies/orc"
    // give the same entry.
    std::string building = file.lexically_normal().string();
    if (t_InstancesBuilding.count(building))
        Fail("template '" + path + "' holds an instance of itself");
    Json templateDocument = Content::LoadJson(file);

    // The template's own references resolve inside the template.
    DocumentLoader nested(m_World, file.string(), m_Slot, Mode::Template);
    GameObject* instance = nullptr;
    try
    {
        // Held while the template's own objects are built; the instance's children may use it again.
        InstanceBuilding guard(building);
        instance = &nested.BuildObject(templateDocument, parent);
        // Runs before the instance's own keys are read, so the template's paths cannot pick up
        // children the instance adds. A reference set by an override waits in this loader's queue
        // and is assigned later, replacing the template's.
        nested.ResolveReferences();
    }
    catch (...)
    {
        // With a parent, the partial instance already hangs in the parent's tree and is left to
        // whoever discards that. Without one, only the nested loader knows the object, so it must
        // be discarded here.
        if (!parent)
            m_World.DiscardLoaded(nested.roots());
        throw;
    }
    // Listed only after success, so a failed instance discarded above is not also among this
    // loader's roots.
    if (!parent)
        m_Roots.push_back(instance);

    Scope scope(*this, instance->name());
    ReadCommon(*instance, j);
    if (auto it = j.find("overrides"); it != j.end())
        ReadOverrides(*instance, *it);
    if (auto it = j.find("components"); it != j.end())
    {
        if (!it->is_array())
            Fail("\"components\" must be an array");
        for (const Json& c : *it)
            ReadComponent(*instance, c);
    }
    if (auto it = j.find("children"); it != j.end())
    {
        if (!it->is_array())
            Fail("\"children\" must be an array");
        for (const Json& child : *it)
            BuildObject(child, &instance->transform());
    }
    return *instance;
}

// Changes only what the document names and leaves the rest alone, which lets the same code fill a
// new object and adjust a finished template instance.
void DocumentLoader::ReadCommon(GameObject& go, const Json& j)
{
    if (auto it = j.find("name"); it != j.end())
    {
        if (!it->is_string())
            Fail("an object's \"name\" must be a string");
        go.m_Name = it->get<std::string>();
    }
    if (auto it = j.find("tag"); it != j.end())
    {
        Scope s(*this, "tag");
        FieldTraits<std::string>::Read(*it, go.m_Tag, *this);
    }
    if (auto it = j.find("layer"); it != j.end())
    {
        Scope s(*this, "layer");
        if (it->is_string())
        {
            // A layer is given by name or by number; a negative result means the name is unknown.
            int layer = Layers::NameToLayer(it->get<std::string>());
            if (layer < 0)
                Fail("unknown layer " + it->dump() + "; name it in content/layers.json");
            go.m_Layer = layer;
        }
        else
        {
            // Read into a local first, so a number out of range never reaches the object.
            int layer = 0;
            FieldTraits<int>::Read(*it, layer, *this);
            if (layer < 0 || layer >= Layers::kCount)
                Fail("layer " + it->dump() + " is outside 0..31");
            go.m_Layer = layer;
        }
    }
    if (auto it = j.find("active"); it != j.end())
    {
        Scope s(*this, "active");
        FieldTraits<bool>::Read(*it, go.m_ActiveSelf, *this);
    }
    Transform& t = go.transform();
    if (auto it = j.find("position"); it != j.end())
    {
        Scope s(*this, "position");
        FieldTraits<glm::vec3>::Read(*it, t.m_LocalPosition, *this);
    }
    if (auto it = j.find("rotation"); it != j.end())
    {
        Scope s(*this, "rotation");
        FieldTraits<glm::quat>::Read(*it, t.m_LocalRotation, *this);
        // Brings the quaternion to unit length, which rotation maths expects and authored numbers
        // may miss slightly.
        t.m_LocalRotation = glm::normalize(t.m_LocalRotation);
    }
    if (auto it = j.find("scale"); it != j.end())
    {
        Scope s(*this, "scale");
        FieldTraits<glm::vec3>::Read(*it, t.m_LocalScale, *this);
    }
    // The transform's fields were written directly, not through setters, so it is told once after
    // the last of them.
    t.Touch();
}

// Copies the keys that are real fields and fails on the first unknown one. With the field "rate",
// {"type": "Spawner", "rate": 2} gives {"rate": 2}, while "rat" is an error. A skipped key is
// dropped even if a field has that name.
Json DocumentLoader::AuthoredFields(const Json& j, const std::vector<std::string>& fieldNames,
                                    const std::string& owner, std::initializer_list<std::string_view> skip)
{
    Json fields = Json::object();
    for (auto& [key, value] : j.items())
    {
        if (std::find(skip.begin(), skip.end(), key) != skip.end())
            continue;
        if (std::find(fieldNames.begin(), fieldNames.end(), key) == fieldNames.end())
        {
            // Entered so that the error's path ends at the offending key.
            Scope s(*this, key);
            Fail(owner + " has no authored field '" + key + "'");
        }
        fields[key] = value;
    }
    return fields;
}

// Shared by new components and overrides; keys that are absent leave the current values in place.
void DocumentLoader::ReadComponentFields(Component& c, const ComponentType& type, const Json& j)
{
    Json fields =
        AuthoredFields(j, type.fieldNames, "component '" + type.name + "'", {"type", "enabled", "$id"});
    if (auto it = j.find("enabled"); it != j.end())
    {
        Scope s(*this, "enabled");
        // Sets the flag directly instead of through SetEnabledInternal, so reading a document does
        // not itself call OnEnable or OnDisable.
        FieldTraits<bool>::Read(*it, c.m_Enabled, *this);
    }
    if (type.read && !fields.empty())
        type.read(c, fields, *this);
}

void DocumentLoader::ReadComponent(GameObject& go, const Json& j)
{
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        Fail("a component needs a \"type\" name, got " + Describe(j));
    std::string typeName = j["type"].get<std::string>();
    Scope scope(*this, typeName);
    const ComponentType* type = ComponentRegistry::Instance().FindComponent(typeName);
    if (!type)
        Fail("unknown component type '" + typeName + "'");
    // True of abstract classes and those without a default constructor, which are registered
    // without a create function.
    if (!type->create)
        Fail("component type '" + typeName + "' cannot be created from content");
    std::unique_ptr<Component> owned = type->create();
    Component& c = *owned;
    // Attached before its fields are read, so the object owns the component if reading fails. The
    // reference above remains valid because only the owning pointer moves.
    go.Attach(std::move(owned), type->phases, type, false);
    // Recorded so that copied references to this component reach the new one.
    if (m_Mode == Mode::Copy)
        if (auto it = j.find("$id"); it != j.end())
            m_CopyMap[it->get<uint64_t>()] = &c;
    ReadComponentFields(c, *type, j);
}

// Each entry picks an object by path below the instance and a component by type, then reads the
// remaining keys into that component. It never adds a component; a missing one is an error.
void DocumentLoader::ReadOverrides(GameObject& instance, const Json& overrides)
{
    Scope scope(*this, "overrides");
    if (!overrides.is_array())
        Fail("\"overrides\" must be an array of {\"path\", \"type\", fields...}");
    for (const Json& o : overrides)
    {
        if (!o.is_object() || !o.contains("type") || !o["type"].is_string())
            Fail("an override needs a component \"type\", got " + Describe(o));
        if (o.contains("path") && !o["path"].is_string())
            Fail("an override's \"path\" must be a string, got " + Describe(o["path"]));
        std::string path = o.value("path", std::string());
        Transform* target = instance.transform().Find(path);
        if (!target)
            Fail("override path '" + path + "' not found in '" + instance.name() + "'");
        std::string typeName = o["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Instance().FindComponent(typeName);
        if (!type)
            Fail("unknown component type '" + typeName + "'");
        Component* component = nullptr;
        // Compares registry entries, so a derived class does not match its base's name. With two
        // components of the same type, the first is the one changed.
        for (auto& c : target->gameObject().m_Components)
            if (c->type() == type)
            {
                component = c.get();
                break;
            }
        if (!component)
            Fail("'" + target->Path() + "' has no " + typeName + " to override");
        Json fields = o;
        // "path" is no field of the component and AuthoredFields would refuse it; "type" can stay
        // because it is skipped there.
        fields.erase("path");
        Scope s(*this, typeName);
        ReadComponentFields(*component, *type, fields);
    }
}

void DocumentLoader::Defer(RefRequest request)
{
    // Kept with the request, since m_Base will have been restored by the time references are
    // resolved.
    Transform* base = m_Base;
    m_Pending.push_back({std::move(request), base});
}

GameObject* DocumentLoader::FindPath(const std::string& path, Transform* base) const
{
    if (m_Mode == Mode::Template)
    {
        // In a template, paths start below the root and do not include its name. The first root is
        // the fallback when no base was recorded.
        Transform* root = base ? base : (m_Roots.empty() ? nullptr : &m_Roots.front()->transform());
        if (!root)
            return nullptr;
        Transform* t = root->Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Elsewhere the first part names a root: "Level/Door/Handle" splits into "Level" and
    // "Door/Handle", and "Level" alone leaves an empty rest.
    std::string first = path.substr(0, path.find('/'));
    std::string rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string();
    // Root names may repeat; a root with the right name but without the rest of the path is passed
    // over for the next.
    for (GameObject* root : m_Roots)
        if (root->name() == first)
            if (Transform* t = root->transform().Find(rest))
                return &t->gameObject();
    return nullptr;
}

// Finds the target of one reference: a path string, or an object holding "$id", "asset",
// "template" or "path", tested in that order. "component" narrows the choice for the last two.
// Authored forms that find nothing fail with an error, but an "$id" without a usable target gives
// null.
Object* DocumentLoader::Resolve(const RefRequest& request, Transform* base)
{
    const Json& a = request.authored;
    GameObject* go = nullptr;
    const ComponentType* named = nullptr;
    Content& content = m_World.content();
    std::string what = Describe(a);

    if (a.is_string())
    {
        go = FindPath(a.get<std::string>(), base);
        if (!go)
            Fail("no object at path " + what + " in this document");
    }
    else if (a.is_object())
    {
        if (auto it = a.find("$id"); it != a.end() && it->is_number_unsigned())
        {
            // A target inside the copy is its copy; one outside is the object the original referenced.
            uint64_t id = it->get<uint64_t>();
            // The copy map is tried first because WriteRef records targets inside the copy as
            // well; asking m_Written first would tie the copy to the original's objects.
            auto mapped = m_CopyMap.find(id);
            Object* target = nullptr;
            if (mapped != m_CopyMap.end())
                target = mapped->second;
            else if (auto written = m_Written.find(id);
                     written != m_Written.end() && !written->second->isDestroyed())
                target = written->second;
            // Null here clears the field, as when the object the original pointed to has since
            // been destroyed.
            return target && request.accepts(*target) ? target : nullptr;
        }
        if (auto it = a.find("asset"); it != a.end())
        {
            if (!it->is_string())
                Fail("\"asset\" must be a content path string");
            Asset& asset = content.LoadAsset(it->get<std::string>());
            if (!request.accepts(asset))
                Fail("asset " + it->dump() + " is not of the type this field holds");
            return &asset;
        }
        if (auto it = a.find("component"); it != a.end())
        {
            if (!it->is_string())
                Fail("\"component\" must be a component type name");
            named = ComponentRegistry::Instance().FindComponent(it->get<std::string>());
            if (!named)
                Fail("unknown component type " + it->dump());
        }
        if (a.contains("path") && !a["path"].is_string())
            Fail("a reference's \"path\" must be a string, got " + Describe(a["path"]));
        std::string path = a.value("path", std::string());
        if (auto it = a.find("template"); it != a.end())
        {
            if (!it->is_string())
                Fail("\"template\" must be a content path string");
            // Loads the template if needed and points at its shared prototype, not at an instance
            // of it.
            Transform* t = content.Template(it->get<std::string>()).transform().Find(path);
            if (!t)
                Fail("template " + it->dump() + " has no object at '" + path + "'");
            go = &t->gameObject();
        }
        else if (a.contains("path"))
        {
            go = FindPath(path, base);
            if (!go)
                Fail("no object at path '" + path + "' in this document");
        }
        else
            Fail("a reference needs \"path\", \"template\" or \"asset\", got " + what);
    }
    else
        Fail("expected a reference (path string or object), got " + what);

    // named is null when the reference gave no "component"; the field's own type must then settle
    // the choice.
    Object* target = request.pick(*go, named);
    if (!target)
        Fail("'" + go->transform().Path() + "' has no component of the type this field holds (" + what + ")");
    return target;
}

// Call this once the whole document is built, so that paths and ids can reach objects created
// after the reference was read.
void DocumentLoader::ResolveReferences()
{
    std::vector<Pending> pending;
    // Emptying the queue first means a second call does not assign the same references again, and
    // a new request cannot disturb the loop.
    pending.swap(m_Pending);
    for (Pending& p : pending)
    {
        // Re-enter the field's path so errors name it.
        Scope scope(*this, p.request.fieldPath);
        p.request.assign(Resolve(p.request, p.base));
    }
}

// Null is written as JSON null and an asset as its path, since assets are shared rather than
// copied. Anything else becomes an id that holds only for this loader.
Json DocumentLoader::WriteRef(const Object* target)
{
    if (!target)
        return nullptr;
    if (auto* asset = dynamic_cast<const Asset*>(target))
        return Json{{"asset", asset->path()}};
    // Remembered so that Resolve can return the live object when the id turns out to lie outside
    // the copy.
    m_Written[target->instanceId()] = const_cast<Object*>(target);
    return Json{{"$id", target->instanceId()}};
}

// Writes the object and everything below it in the form BuildPlain reads, with ids added so that
// references can be matched up again. Position, rotation and scale are local, so the copy keeps
// its place relative to its parent.
Json DocumentLoader::WriteObject(const GameObject& go)
{
    Transform& t = go.transform();
    Json j = Json::object();
    j["$id"] = go.instanceId();
    j["$transformId"] = t.instanceId();
    j["name"] = go.name();
    j["tag"] = go.tag();
    j["layer"] = go.layer();
    j["active"] = go.activeSelf();
    j["position"] = FieldTraits<glm::vec3>::Write(t.localPosition(), *this);
    j["rotation"] = FieldTraits<glm::quat>::Write(t.localRotation(), *this);
    j["scale"] = FieldTraits<glm::vec3>::Write(t.localScale(), *this);
    Json components = Json::array();
    for (const auto& c : go.components())
    {
        // The transform is left out because its values are written above and a new object already
        // has one. Destroyed components are not copied.
        if (c.get() == &t || c->isDestroyed())
            continue;
        const ComponentType* type = c->type();
        // ReadComponent could not create such a component again, so it is dropped with a warning
        // and the copy goes on.
        if (!type || !type->create)
        {
            Log::Warning("[scene] component " + std::string(typeid(*c).name()) + " on '" + go.name() +
                         "' is not registered and is left out of the copy");
            continue;
        }
        Scope scope(*this, type->name);
        Json cj = type->write ? type->write(*c, *this) : Json::object();
        Json out = Json::object();
        out["type"] = type->name;
        out["$id"] = c->instanceId();
        out["enabled"] = c->enabled();
        for (auto& [key, value] : cj.items())
            out[key] = value;
        components.push_back(std::move(out));
    }
    j["components"] = std::move(components);
    Json children = Json::array();
    // Recurses in child order, which BuildPlain then reproduces.
    for (Transform* child : t.children())
        children.push_back(WriteObject(child->gameObject()));
    j["children"] = std::move(children);
    return j;
}

// Pass the result to BuildObject on this same loader in Copy mode, then resolve: the ids mean
// nothing to another loader.
Json DocumentLoader::WriteCopy(const GameObject& original)
{
    return WriteObject(original);
}
} // namespace Engine
