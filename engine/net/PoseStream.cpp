#include "net/PoseStream.h"

#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"

namespace Engine::Net
{
bool PoseStream::HasFields(const NetworkIdentity& identity)
{
    for (const NetworkBehaviour* b : identity.behaviours())
        if (b->networkSchema().unreliableMask() != 0)
            return true;
    return false;
}

void PoseStream::WriteFields(NetWriter& w, const NetworkIdentity& identity)
{
    NetWriter block;
    for (const NetworkBehaviour* b : identity.behaviours())
        for (const FieldEntry& f : b->networkSchema().fields())
            if (f.unreliable)
                f.writeLatest(*b, block);
    w.WritePackedUInt32(static_cast<uint32_t>(block.size()));
    w.WriteBytes(block.span());
}

void PoseStream::WriteEntry(NetWriter& w, NetworkIdentity& identity, const NetworkTransform& t)
{
    const bool fields = HasFields(identity);
    w.WritePackedUInt32(identity.netId());
    t.WritePose(w, fields);
    if (fields)
        WriteFields(w, identity);
}

bool PoseStream::ReadEntry(NetReader& r, Entry& entry)
{
    entry.netId = r.ReadPackedUInt32();
    if (r.failed() || !PoseCodec::Read(r, entry.pose))
    {
        r.Fail();
        return false;
    }
    entry.hasFields = entry.pose.followedByFields;
    entry.fields = NetReader();
    if (entry.hasFields)
    {
        uint32_t length = r.ReadPackedUInt32();
        if (r.failed() || length > MAX_FIELD_BYTES || length > r.remaining())
        {
            r.Fail();
            return false;
        }
        entry.fields = r.ReadBlock(length);
    }
    return !r.failed();
}

bool PoseStream::FieldsDirty(const NetworkIdentity& identity)
{
    for (const NetworkBehaviour* b : identity.behaviours())
        if (b->m_DirtyBits & b->networkSchema().unreliableMask())
            return true;
    return false;
}

void PoseStream::ClearFieldsDirty(NetworkIdentity& identity)
{
    for (NetworkBehaviour* b : identity.behaviours())
        b->m_DirtyBits &= ~b->networkSchema().unreliableMask();
}

bool PoseStream::ApplyFields(NetworkIdentity& identity, NetReader fields, bool runHook, bool markDirty)
{
    std::vector<NetworkBehaviour*> behaviours = identity.behaviours();
    for (int pass = 0; pass < 2; ++pass)
    {
        NetReader r = fields;
        for (NetworkBehaviour* b : behaviours)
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
                    changed = entries[f].readLatest(*b, r, pass == 1, runHook && entries[f].hasHook);
                }
                catch (...)
                {
                    if (!guarded)
                        b->m_HookGuard &= ~bit;
                    throw;
                }
                if (!guarded)
                    b->m_HookGuard &= ~bit;
                if (pass == 1 && changed && markDirty)
                    b->m_DirtyBits |= bit;
            }
        }
        if (!r.finishedCleanly())
            return false;
    }
    return true;
}
} // namespace Engine::Net
