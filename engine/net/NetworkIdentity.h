#pragma once
// Marks an object as networked: its net id, the template it was spawned from, its
// owner and authority, and the scene id that matches scene-placed copies on every device.
// On a guest a scene-placed copy stays inactive until the server spawns it: its identity's
// Awake deactivates it, so list the NetworkIdentity first among the object's components
// (components before it see OnEnable and OnDisable while the scene wakes).
#include "core/Fields.h"
#include "scene/Component.h"

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace Engine::Net
{
class NetworkBehaviour;
class NetworkConnection;
class NetworkSystem;

class NetworkIdentity final : public Component
{
public:
    static void Reflect(Fields<NetworkIdentity>& f);

    uint32_t netId() const { return m_NetId; }
    // The content template path the object was made from (empty for scene-placed objects).
    const std::string& templateId() const { return m_TemplateId; }
    void SetTemplateId(std::string path) { m_TemplateId = std::move(path); }
    // Non-zero for objects placed in a scene document.
    uint32_t sceneId() const { return m_SceneId; }
    bool isSceneObject() const { return m_SceneId != 0; }

    bool isServer() const { return m_IsServer; }
    bool isClient() const { return m_IsClient; }
    bool isLocalPlayer() const { return m_IsLocalPlayer; }
    bool hasAuthority() const { return m_HasAuthority; }
    // Server: the connection that owns this object (its player or client authority), or null.
    NetworkConnection* connectionToClient() const;
    NetworkConnection* clientAuthorityOwner() const;
    // Client: the link to the server.
    NetworkConnection* connectionToServer() const;
    int16_t playerControllerId() const { return m_PlayerControllerId; }

    // The networked components of this object, in component order.
    std::vector<NetworkBehaviour*> behaviours() const { return networkBehaviours(); }
    // The same list without a copy: kept between calls and rebuilt when the object's components
    // change, which ends the reference; a loop that runs game code iterates behaviours().
    const std::vector<NetworkBehaviour*>& networkBehaviours() const;

    void Awake() override;
    void OnDestroy() override;

private:
    friend class NetworkSystem;
    friend class ServerSide;
    friend class ClientSide;
    friend class NetObjectTable;
    NetworkSystem* system() const;

    std::string m_TemplateId;
    uint32_t m_SceneId = 0;
    uint32_t m_NetId = 0;
    int m_OwnerConnectionId = -1; // server side
    int16_t m_PlayerControllerId = -1;
    bool m_IsServer = false;
    bool m_IsClient = false;
    bool m_IsLocalPlayer = false;
    bool m_HasAuthority = false;
    bool m_IsPlayer = false;
    bool m_NetworkDestroyed = false;
    bool m_DeactivatedForSpawn = false;
    bool m_SceneIdAssigned = false;

    // What networkBehaviours() was built from: each component with its type and whether it was
    // destroyed, so an added, removed or destroyed one rebuilds the list.
    struct SeenComponent
    {
        const Component* component;
        const std::type_info* type;
        bool destroyed;
    };
    bool ComponentsUnchanged() const;
    mutable std::vector<SeenComponent> m_SeenComponents;
    mutable std::vector<NetworkBehaviour*> m_Behaviours;
    mutable bool m_BehavioursKnown = false;
};
} // namespace Engine::Net
