#pragma once
// Builds objects from scene, template and copy documents and resolves their
// references once every object of the document exists.
#include "scene/GameObject.h"
#include "scene/RefFields.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine
{
class World;

class DocumentLoader final : public ObjectResolver
{
public:
    enum class Mode
    {
        Scene,    // paths start at a root object's name
        Template, // paths start at the template root
        Copy,     // references are instance ids of the original
        Asset,    // no objects; references to templates and assets only
    };

    DocumentLoader(World& world, std::string file, SceneSlot slot, Mode mode = Mode::Scene);

    void BuildScene(const Json& document);
    GameObject& BuildObject(const Json& object, Transform* parent);
    void ResolveReferences();
    const std::vector<GameObject*>& roots() const { return m_Roots; }

    // The document form of an object and its children, for Instantiate: build it with this loader,
    // which remembers the objects it references.
    Json WriteCopy(const GameObject& original);

    // The keys of `j` that are fields, minus `skip`; fails on a key that names no field of `owner`.
    Json AuthoredFields(const Json& j, const std::vector<std::string>& fieldNames, const std::string& owner,
                        std::initializer_list<std::string_view> skip);

    void Defer(RefRequest request) override;
    Json WriteRef(const Object* target) override;

private:
    GameObject& BuildPlain(const Json& j, Transform* parent);
    GameObject& BuildTemplateInstance(const Json& j, Transform* parent);
    void ReadCommon(GameObject& go, const Json& j);
    void ReadComponent(GameObject& go, const Json& j);
    void ReadOverrides(GameObject& instance, const Json& overrides);
    void ReadComponentFields(Component& c, const ComponentType& type, const Json& j);
    Json WriteObject(const GameObject& go);
    GameObject* FindPath(const std::string& path, Transform* base) const;
    Object* Resolve(const RefRequest& request, Transform* base);

    struct Pending
    {
        RefRequest request;
        Transform* base;
    };

    World& m_World;
    SceneSlot m_Slot;
    Mode m_Mode;
    std::vector<GameObject*> m_Roots;
    std::vector<Pending> m_Pending;
    Transform* m_Base = nullptr;
    std::unordered_map<uint64_t, Object*> m_CopyMap; // ids of the original's objects -> their copies
    std::unordered_map<uint64_t, Object*> m_Written; // ids written by WriteCopy -> what they name
};
} // namespace Engine
