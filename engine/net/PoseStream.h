#pragma once
// The entries of the pose messages (Transform, ClientTransform): an object's pose and the
// latest-wins fields (Schema's Unreliable) that ride with every one of its poses, so that a
// lost datagram is mended by the next.
//
//   [packed net id][pose][when the pose says fields follow: every latest-wins field of every
//    networked component, in component and declaration order]
//
// The fields carry no length: only a device that knows the object can read past them.
#include "net/NetReader.h"
#include "net/NetWriter.h"
#include "net/PoseCodec.h"

#include <cstdint>
#include <vector>

namespace Engine::Net
{
class NetworkBehaviour;
class NetworkIdentity;
class NetworkTransform;

class PoseStream
{
public:
    struct Entry
    {
        uint32_t netId = 0;
        NetPose pose; // pose.followedByFields: the object's fields come next in the reader
    };

    // The object's entry; its fields are no longer dirty once written.
    static void WriteEntry(NetWriter& w, NetworkIdentity& identity, const NetworkTransform& t);
    // An entry's fields, written only where the object has such fields.
    static bool HasFields(const NetworkIdentity& identity);
    static void WriteFields(NetWriter& w, const std::vector<NetworkBehaviour*>& behaviours);
    // The net id and pose; false (and the reader failed) on a malformed one.
    static bool ReadEntry(NetReader& r, Entry& entry);

    // Whether the object has latest-wins fields that changed since its last pose went out.
    static bool FieldsDirty(const NetworkIdentity& identity);
    // Reads the object's fields after its pose, checking them all before applying those that
    // changed (through their hooks with runHook; marked for the next flush with markDirty, as
    // a server relaying an owner's values does). False, changing nothing, on bad values.
    static bool ApplyFields(NetworkIdentity& identity, NetReader& r, bool runHook, bool markDirty);
    // Reads past them, checking them as ApplyFields does.
    static bool SkipFields(NetworkIdentity& identity, NetReader& r);

private:
    static bool ReadFields(NetworkIdentity& identity, NetReader& r, bool apply, bool runHook, bool markDirty);
};
} // namespace Engine::Net
