#include "net/NetworkIdentity.h"

#include "net/NetworkBehaviour.h"
#include "net/NetworkSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

namespace Engine::Net
{
ENGINE_REGISTER_COMPONENT(Engine::Net::NetworkIdentity, "NetworkIdentity");

void NetworkIdentity::Reflect(Fields<NetworkIdentity>& f)
{
    f.Field("m_TemplateId", &NetworkIdentity::m_TemplateId);
}

NetworkSystem* NetworkIdentity::system() const
{
    return world().FindSystem<NetworkSystem>();
}

NetworkConnection* NetworkIdentity::connectionToClient() const
{
    NetworkSystem* s = system();
    return s && m_IsServer ? s->FindConnection(m_OwnerConnectionId) : nullptr;
}

NetworkConnection* NetworkIdentity::clientAuthorityOwner() const
{
    return connectionToClient();
}

NetworkConnection* NetworkIdentity::connectionToServer() const
{
    NetworkSystem* s = system();
    return s && m_IsClient ? s->connectionToServer() : nullptr;
}

std::vector<NetworkBehaviour*> NetworkIdentity::behaviours() const
{
    return gameObject().GetComponents<NetworkBehaviour>();
}

void NetworkIdentity::Awake()
{
    if (NetworkSystem* s = system())
        s->IdentityAwake(*this);
}

void NetworkIdentity::OnDestroy()
{
    if (NetworkSystem* s = system())
        s->ForgetObject(*this);
}
} // namespace Engine::Net
