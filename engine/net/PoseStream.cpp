/*
 * Writes and reads one object's entry in a pose message and keeps the dirty bits of its
 * latest-wins fields in step. Reading takes two stages: ReadEntry stops right after the pose, and
 * when followedByFields is set the caller must run ApplyFields or SkipFields on that object before
 * the reader can reach the next entry. Both go through ReadFields, which checks the values and
 * stores them only when told to.
 */
#include "net/PoseStream.h"

#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"

#include <algorithm>

namespace Engine::Net
{
namespace
{
bool AnyFields(const std::vector<NetworkBehaviour*>& behaviours)
{
    return std::any_of(behaviours.begin(), behaviours.end(),
                       [](const NetworkBehaviour* b) { return b->networkSchema().unreliableMask() != 0; });
}
} // namespace

bool PoseStream::HasFields(const NetworkIdentity& identity)
{
    return AnyFields(identity.networkBehaviours());
}

void PoseStream::WriteFields(NetWriter& w, const std::vector<NetworkBehaviour*>& behaviours)
{
    for (const NetworkBehaviour* b : behaviours)
        for (const FieldEntry& f : b->networkSchema().fields())
            if (f.unreliable)
                f.writeLatest(*b, w);
}

void PoseStream::WriteEntry(NetWriter& w, NetworkIdentity& identity, const NetworkTransform& t)
{
    const std::vector<NetworkBehaviour*>& behaviours = identity.networkBehaviours();
    // One answer both sets the flag in the pose and decides whether fields are written, so the two
    // cannot disagree.
    const bool fields = AnyFields(behaviours);
    w.WritePackedUInt32(identity.netId());
    t.WritePose(w, fields);
    if (!fields)
        return;
    WriteFields(w, behaviours);
    // Reliable fields keep their dirty bits: with mask 101 and dirty bits 111, 010 remains.
    for (NetworkBehaviour* b : behaviours)
        b->m_DirtyBits &= ~b->networkSchema().unreliableMask();
}

bool PoseStream::ReadEntry(NetReader& r, Entry& entry)
{
    entry.netId = r.ReadPackedUInt32();
    if (r.failed() || !PoseCodec::Read(r, entry.pose))
    {
        r.Fail();
        return false;
    }
    return true;
}

bool PoseStream::FieldsDirty(const NetworkIdentity& identity)
{
    for (const NetworkBehaviour* b : identity.networkBehaviours())
        if (b->m_DirtyBits & b->networkSchema().unreliableMask())
            return true;
    return false;
}

bool PoseStream::ReadFields(NetworkIdentity& identity, NetReader& r, bool apply, bool runHook, bool markDirty)
{
    for (NetworkBehaviour* b : identity.behaviours())
    {
        const auto& entries = b->networkSchema().fields();
        for (size_t f = 0; f < entries.size(); ++f)
        {
            if (!entries[f].unreliable)
                continue;
            const uint32_t bit = 1u << f;
            // As in SetSyncVar: the hook storing through the setter does not run it again.
            const bool guarded = (b->m_HookGuard & bit) != 0;
            b->m_HookGuard |= bit;
            bool changed = false;
            try
            {
                // Once the reader has failed, this returns false without storing, so the loop may
                // run on and the result is taken from failed() at the end.
                changed = entries[f].readLatest(*b, r, apply, runHook && entries[f].hasHook);
            }
            catch (...)
            {
                // Only the call that set the guard clears it, also when a hook throws; an outer
                // call's guard stays in place.
                if (!guarded)
                    b->m_HookGuard &= ~bit;
                throw;
            }
            if (!guarded)
                b->m_HookGuard &= ~bit;
            if (apply && changed && markDirty)
                b->m_DirtyBits |= bit;
        }
    }
    return !r.failed();
}

bool PoseStream::SkipFields(NetworkIdentity& identity, NetReader& r)
{
    return ReadFields(identity, r, false, false, false);
}

bool PoseStream::ApplyFields(NetworkIdentity& identity, NetReader& r, bool runHook, bool markDirty)
{
    // Every value is checked before any is stored.
    NetReader check = r;
    // The check runs on a copy, so r still stands at the first field for the second pass. A bad
    // third field thus leaves the first two untouched, and r has to be failed separately.
    if (!SkipFields(identity, check))
    {
        r.Fail();
        return false;
    }
    return ReadFields(identity, r, true, runHook, markDirty);
}
} // namespace Engine::Net
