#pragma once
// The entries of the pose messages (Transform, ClientTransform): an object's pose and the
// latest-wins fields (Schema's Unreliable) that ride with every one of its poses, so that a
// lost datagram is mended by the next.
//
//   [packed net id][pose][when the pose says fields follow: packed length, then every
//    latest-wins field of every networked component, in component and declaration order]
#include "net/NetReader.h"
#include "net/NetWriter.h"
#include "net/PoseCodec.h"

#include <cstdint>

namespace Engine::Net
{
class NetworkIdentity;
class NetworkTransform;

class PoseStream
{
public:
    // The most bytes a pose entry's latest-wins fields may take.
    static constexpr uint32_t MAX_FIELD_BYTES = 256;

    struct Entry
    {
        uint32_t netId = 0;
        NetPose pose;
        bool hasFields = false;
        NetReader fields;
    };

    static void WriteEntry(NetWriter& w, NetworkIdentity& identity, const NetworkTransform& t);
    // An entry's field block (length first), written only where the object has such fields.
    static bool HasFields(const NetworkIdentity& identity);
    static void WriteFields(NetWriter& w, const NetworkIdentity& identity);
    // False (and the reader failed) on a malformed entry; its fields are checked by ApplyFields.
    static bool ReadEntry(NetReader& r, Entry& entry);

    // Whether the object has latest-wins fields that changed since its last pose went out.
    static bool FieldsDirty(const NetworkIdentity& identity);
    static void ClearFieldsDirty(NetworkIdentity& identity);
    // Checks the whole block against the object's components first, then applies the values
    // that changed (through their hooks with runHook; marked for the next flush with markDirty,
    // as a server relaying an owner's values does). False, changing nothing, on a block that
    // does not fit the object.
    static bool ApplyFields(NetworkIdentity& identity, NetReader fields, bool runHook, bool markDirty);
};
} // namespace Engine::Net
