/*
 * Connects a networked component to the NetworkIdentity on its object and to the world's
 * NetworkSystem. Both are looked up on each call, and the state queries answer false, 0 or null
 * when there is no identity. The templates in the header encode command and RPC arguments, and the
 * send methods here hand the bytes to the system with the index from the schema.
 */
#include "net/NetworkBehaviour.h"

#include "net/NetworkIdentity.h"
#include "net/NetworkSystem.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

namespace Engine::Net
{
namespace
{
const SchemaBase& EmptySchema()
{
    static const SchemaBase empty;
    return empty;
}
} // namespace

// A class that doesn't override this has no declared members, so its SetSyncVar, SendCommand and
// SendRpc calls end in ReportUndeclared.
const SchemaBase& NetworkBehaviour::networkSchema() const
{
    return EmptySchema();
}

NetworkIdentity* NetworkBehaviour::identity() const
{
    return GetComponent<NetworkIdentity>();
}

NetworkSystem* NetworkBehaviour::system() const
{
    return world().FindSystem<NetworkSystem>();
}

uint32_t NetworkBehaviour::netId() const
{
    NetworkIdentity* id = identity();
    return id ? id->netId() : 0;
}

bool NetworkBehaviour::isServer() const
{
    NetworkIdentity* id = identity();
    return id && id->isServer();
}

bool NetworkBehaviour::isClient() const
{
    NetworkIdentity* id = identity();
    return id && id->isClient();
}

bool NetworkBehaviour::isLocalPlayer() const
{
    NetworkIdentity* id = identity();
    return id && id->isLocalPlayer();
}

bool NetworkBehaviour::hasAuthority() const
{
    NetworkIdentity* id = identity();
    return id && id->hasAuthority();
}

NetworkConnection* NetworkBehaviour::connectionToClient() const
{
    NetworkIdentity* id = identity();
    return id ? id->connectionToClient() : nullptr;
}

NetworkConnection* NetworkBehaviour::connectionToServer() const
{
    NetworkIdentity* id = identity();
    return id ? id->connectionToServer() : nullptr;
}

// The position in GetComponents order, counting networked components only. Messages name a
// behaviour by such an index, so both devices need the same components in the same order.
int NetworkBehaviour::behaviourIndex() const
{
    int index = 0;
    for (NetworkBehaviour* b : gameObject().GetComponents<NetworkBehaviour>())
    {
        if (b == this)
            return index;
        ++index;
    }
    return -1;
}

// SetSyncVar asks this before calling a field's hook directly; without a system it is false and
// the value is stored with no hook.
bool NetworkBehaviour::HostHooksActive() const
{
    NetworkSystem* s = system();
    return s && s->isHost();
}

// Tests whether a server is running on this device, not whether this object is spawned on it. A
// device running both server and client passes this guard and ClientOnly.
bool NetworkBehaviour::ServerOnly(std::string_view function) const
{
    NetworkSystem* s = system();
    if (s && s->serverActive())
        return true;
    Log::Warning("[net] server-only function '" + std::string(function) + "' was called on a client");
    return false;
}

bool NetworkBehaviour::ClientOnly(std::string_view function) const
{
    NetworkSystem* s = system();
    if (s && s->clientActive())
        return true;
    Log::Warning("[net] client-only function '" + std::string(function) + "' was called on a server");
    return false;
}

std::string NetworkBehaviour::typeName() const
{
    // A type without registration falls back to the compiler's own name for the dynamic class,
    // which may be mangled.
    return type() ? type()->name : std::string(typeid(*this).name());
}

void NetworkBehaviour::ReportUndeclared(const char* what) const
{
    Log::Error(std::string("[net] a ") + what + " of " + typeName() +
               " is not declared in its DeclareNetwork (or the class does not derive NetworkBehaviourT)");
}

// The index comes from FindCommand and is not negative, so it can index the schema for the log
// text. Without a system the command is dropped, not queued.
void NetworkBehaviour::SendCommandBytes(int commandIndex, const NetWriter& args)
{
    NetworkSystem* s = system();
    if (!s)
    {
        Log::Error("[net] command " + networkSchema().commands()[static_cast<size_t>(commandIndex)].name +
                   " was sent with no client running; nothing was sent");
        return;
    }
    s->SendCommand(*this, commandIndex, args.span());
}

void NetworkBehaviour::SendRpcBytes(int rpcIndex, const NetWriter& args)
{
    NetworkSystem* s = system();
    if (!s)
    {
        Log::Error("[net] RPC " + networkSchema().rpcs()[static_cast<size_t>(rpcIndex)].name +
                   " was sent with no server running; nothing was sent");
        return;
    }
    // The span points into the caller's writer, which lives only until SendRpc in the header
    // returns.
    s->SendRpc(*this, rpcIndex, args.span());
}
} // namespace Engine::Net
