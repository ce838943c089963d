/*
 * Links a networked object to its world's NetworkSystem. Awake announces the identity to the
 * system and OnDestroy withdraws it, while the connection getters look their answer up in the
 * system on each call and store no pointer. The list of NetworkBehaviour components is cached, and
 * networkBehaviours() compares a snapshot of the component list with the present one before
 * reusing it.
 */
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
    // Null without a network system or when this identity is not on the server side, whatever
    // owner id is stored.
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

const std::vector<NetworkBehaviour*>& NetworkIdentity::networkBehaviours() const
{
    if (ComponentsUnchanged())
        return m_Behaviours;
    // The snapshot and the list are rebuilt together, so the next comparison describes the list
    // that was returned.
    m_SeenComponents.clear();
    for (const auto& c : gameObject().components())
        m_SeenComponents.push_back({c.get(), &typeid(*c), c->isDestroyed()});
    m_Behaviours = gameObject().GetComponents<NetworkBehaviour>();
    m_BehavioursKnown = true;
    return m_Behaviours;
}

bool NetworkIdentity::ComponentsUnchanged() const
{
    const auto& components = gameObject().components();
    // Equal sizes prove nothing alone: with one of three components removed and another added the
    // count is still 3, and the loop below finds the difference.
    if (!m_BehavioursKnown || components.size() != m_SeenComponents.size())
        return false;
    for (size_t i = 0; i < components.size(); ++i)
    {
        // The type as well as the address: a freed component's address may come back.
        const Component* c = components[i].get();
        const SeenComponent& seen = m_SeenComponents[i];
        if (c != seen.component || &typeid(*c) != seen.type || c->isDestroyed() != seen.destroyed)
            return false;
    }
    return true;
}

void NetworkIdentity::Awake()
{
    if (NetworkSystem* s = system())
        s->IdentityAwake(*this);
}

void NetworkIdentity::OnDestroy()
{
    // FindSystem may give null, in which case there is nothing to withdraw from.
    if (NetworkSystem* s = system())
        s->ForgetObject(*this);
}
} // namespace Engine::Net
