#pragma once
// The networked objects of one device: the live ones by net id (increasing ids are spawn
// order), the transform synchronisers, the scene ids of objects placed in the loaded scene,
// and the wire form of an object's whole state.
#include "net/NetReader.h"
#include "net/NetWriter.h"
#include "scene/Ref.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine
{
class World;
}

namespace Engine::Net
{
class NetworkIdentity;
class NetworkTransform;

class NetObjectTable
{
public:
    NetworkIdentity* Find(uint32_t netId) const;
    // The live objects in spawn order.
    std::vector<NetworkIdentity*> All() const;
    void Add(NetworkIdentity& identity); // under its net id
    void Remove(uint32_t netId);
    void Clear() { m_Objects.clear(); }

    void AddTransform(NetworkTransform& t);
    void RemoveTransform(NetworkTransform& t);
    const std::vector<NetworkTransform*>& transforms() const { return m_Transforms; }

    // ---- scene ids ----
    // The scene is built and its Awake is next: everything made from now on is not of its document.
    void SceneBuilt();
    void SceneAwake() { m_SceneWaking = false; }
    bool sceneWaking() const { return m_SceneWaking; }
    bool sceneAssigned() const { return m_SceneAssigned; }
    void ForgetSceneIds() { m_SceneAssigned = false; }
    // Networked objects of the loaded scene (inactive ones included), in document order.
    std::vector<NetworkIdentity*> SceneIdentities(const World& world) const;
    // The n-th networked object of a scene's document gets scene id n on every device.
    void AssignSceneIds(const World& world);
    bool IsSceneDocumentObject(const NetworkIdentity& identity) const;
    // Marks every content template with a NetworkIdentity with its own path.
    static void StampNetworkedTemplates(World& world);

    // ---- an object's whole state: every replicated field of every networked component ----
    static void WriteState(NetWriter& w, NetworkIdentity& identity);
    // Checks everything before storing anything; no hooks run.
    static bool ApplyState(NetworkIdentity& identity, NetReader& states);
    // OnNetworkDestroy of its components, once.
    static void RunDestroyCallbacks(NetworkIdentity& identity);

private:
    std::map<uint32_t, Ref<NetworkIdentity>> m_Objects;
    std::vector<NetworkTransform*> m_Transforms;
    bool m_SceneAssigned = false;
    // Instance id taken between building a scene and its Awake (0: no scene loaded since start).
    uint64_t m_SceneMark = 0;
    bool m_SceneWaking = false;
};
} // namespace Engine::Net
