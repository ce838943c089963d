#pragma once
// Base of networked components. A component declares its replicated fields, server
// commands and client RPCs in one static DeclareNetwork(Schema<T>&) and derives from
// NetworkBehaviourT<T> (or NetworkBehaviourT<T, SomeNetworkedBase>):
//
//   class Launcher : public Engine::Net::NetworkBehaviourT<Launcher>
//   {
//   public:
//       static void DeclareNetwork(Engine::Net::Schema<Launcher>& s)
//       {
//           s.Field("m_Heading", &Launcher::m_Heading)
//            .Command("CmdLaunch", &Launcher::CmdLaunch)
//            .Rpc("RpcLaunch", &Launcher::RpcLaunch);
//       }
//       void Launch() { SendCommand(&Launcher::CmdLaunch, shot, position, seed); }
//       void CmdLaunch(glm::vec3 shot, glm::vec3 position, int seed) { SendRpc(&Launcher::RpcLaunch, ...); }
//       ...
//   };
//
// Replicated fields change only through SetSyncVar(&T::m_Field, value).
#include "core/Log.h"
#include "net/Schema.h"
#include "scene/Behaviour.h"

#include <string>
#include <string_view>

namespace Engine::Net
{
class NetworkIdentity;
class NetworkConnection;
class NetworkSystem;

class NetworkBehaviour : public Behaviour
{
public:
    NetworkIdentity* identity() const;
    uint32_t netId() const;
    // True once the object is spawned on this device's running server.
    bool isServer() const;
    // True once the object started on this device's client (the host's local client included).
    bool isClient() const;
    bool isLocalPlayer() const;
    bool hasAuthority() const;
    // Server: the client that owns the object (its player or client-authority connection).
    NetworkConnection* connectionToClient() const;
    // Client: the link to the server.
    NetworkConnection* connectionToServer() const;
    // The index of this component among its object's networked components.
    int behaviourIndex() const;

    virtual void OnStartServer() {}
    virtual void OnStartClient() {}
    virtual void OnStartLocalPlayer() {}
    virtual void OnStartAuthority() {}
    virtual void OnStopAuthority() {}
    // The networked object is going away on this device (destroy, scene change, stop, owner left).
    virtual void OnNetworkDestroy() {}

    virtual const SchemaBase& networkSchema() const;
    uint32_t syncVarDirtyBits() const { return m_DirtyBits; }
    void ClearDirtyBits() { m_DirtyBits = 0; }

    // Guards: false (after the warning) where no server / no client is running.
    //   void SetPlayerId(int id) { if (!ServerOnly(__PRETTY_FUNCTION__)) return; ... }
    bool ServerOnly(std::string_view function) const;
    bool ClientOnly(std::string_view function) const;

protected:
    // Setter of a replicated field: on the host a hooked field's hook runs once, first;
    // on the server a changed value is marked for the next flush; on a pure client only
    // the local copy changes until the server's value arrives.
    template <typename C, typename V, typename U> void SetSyncVar(V C::*field, U&& value)
    {
        V newValue(std::forward<U>(value));
        C& self = static_cast<C&>(*this);
        int index = networkSchema().FindField(MemberKey::Of(field));
        if (index < 0)
        {
            ReportUndeclared("field");
            self.*field = std::move(newValue);
            return;
        }
        uint32_t bit = 1u << index;
        const FieldEntry& entry = networkSchema().fields()[static_cast<size_t>(index)];
        if (entry.hasHook && (m_HookGuard & bit) == 0 && HostHooksActive())
        {
            m_HookGuard |= bit;
            try
            {
                entry.hook(*this, &newValue);
            }
            catch (...)
            {
                m_HookGuard &= ~bit;
                throw;
            }
            m_HookGuard &= ~bit;
        }
        if (!(self.*field == newValue))
        {
            self.*field = std::move(newValue);
            m_DirtyBits |= bit;
        }
    }

    // Sent by the owning client; on the host it runs at once.
    template <typename C, typename... P, typename... A>
    void SendCommand(void (C::*command)(P...), A&&... args)
    {
        static_assert(sizeof...(P) == sizeof...(A), "wrong number of command arguments");
        int index = networkSchema().FindCommand(MemberKey::Of(command));
        if (index < 0)
            return ReportUndeclared("command");
        NetWriter w;
        (NetCodec<std::decay_t<P>>::Write(w, std::decay_t<P>(std::forward<A>(args))), ...);
        SendCommandBytes(index, w);
    }

    // Sent by the server to every ready client, the host's local client included.
    template <typename C, typename... P, typename... A> void SendRpc(void (C::*rpc)(P...), A&&... args)
    {
        static_assert(sizeof...(P) == sizeof...(A), "wrong number of RPC arguments");
        int index = networkSchema().FindRpc(MemberKey::Of(rpc));
        if (index < 0)
            return ReportUndeclared("RPC");
        NetWriter w;
        (NetCodec<std::decay_t<P>>::Write(w, std::decay_t<P>(std::forward<A>(args))), ...);
        SendRpcBytes(index, w);
    }

    void SetDirtyBit(uint32_t bits) { m_DirtyBits |= bits; }

private:
    friend class NetworkSystem;
    friend class ServerSide;
    friend class NetworkIdentity;
    friend class PoseStream;

    NetworkSystem* system() const;
    bool HostHooksActive() const;
    void ReportUndeclared(const char* what) const;
    void SendCommandBytes(int commandIndex, const NetWriter& args);
    void SendRpcBytes(int rpcIndex, const NetWriter& args);
    std::string typeName() const;

    uint32_t m_DirtyBits = 0;
    uint32_t m_HookGuard = 0;
};

// Gives a component its schema (T::DeclareNetwork) without boilerplate.
template <typename T, typename Base = NetworkBehaviour> class NetworkBehaviourT : public Base
{
    static_assert(std::is_base_of_v<NetworkBehaviour, Base>);

public:
    const SchemaBase& networkSchema() const override { return SchemaFor<T>(); }
};
} // namespace Engine::Net

// Guards for server-only and client-only methods of a NetworkBehaviour:
//   void ClearReady() { ENGINE_SERVER_ONLY(); ... }
#define ENGINE_SERVER_ONLY(...)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!this->ServerOnly(__PRETTY_FUNCTION__))                                                          \
            return __VA_ARGS__;                                                                              \
    } while (0)
#define ENGINE_CLIENT_ONLY(...)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!this->ClientOnly(__PRETTY_FUNCTION__))                                                          \
            return __VA_ARGS__;                                                                              \
    } while (0)
