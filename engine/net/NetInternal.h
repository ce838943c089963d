#pragma once
// Helpers shared by the NetworkSystem's sources; not part of the public interface.
#include "net/NetworkBehaviour.h"
#include "scene/ComponentRegistry.h"

#include <cctype>
#include <cstdint>
#include <enet/enet.h>
#include <string>

namespace Engine::Net::Internal
{
inline std::string Id(uint32_t v)
{
    return std::to_string(v);
}

// Template ids and scene names from the wire name content files: no escaping the content root.
inline bool IsSafeContentName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == ' ' ||
              c == '.'))
            return false;
    return true;
}

inline std::string BehaviourName(const NetworkBehaviour& b)
{
    return b.type() ? b.type()->name : std::string(typeid(b).name());
}

// A peer carries its connection id; 0 once the connection is gone.
inline void SetPeerConnectionId(ENetPeer* peer, int id)
{
    if (peer)
        peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

inline int PeerConnectionId(const ENetPeer* peer)
{
    return peer ? static_cast<int>(reinterpret_cast<intptr_t>(peer->data)) : 0;
}
} // namespace Engine::Net::Internal
