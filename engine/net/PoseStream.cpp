#include "net/PoseStream.h"

#include "net/NetworkBehaviour.h"
#include "net/NetworkIdentity.h"
#include "net/NetworkTransform.h"

namespace Engine::Net
{
namespace
{
bool HasFields(const std::vector<NetworkBehaviour*>& behaviours)
{
    for (const NetworkBehaviour* b : behaviours)
        if (b->networkSchema().unreliableMask() != 0)
            return true;
    return false;
}
} // namespace

void PoseStream::WriteEntry(NetWriter& w, NetworkIdentity& identity, const NetworkTransform& t)
{
    std::vector<NetworkBehaviour*> behaviours = identity.behaviours();
    bool hasFields = HasFields(behaviours);
    w.WritePackedUInt32(identity.netId() * 2 + (hasFields ? 1 : 0));
    t.WritePose(w);
    if (!hasFields)
        return;
    NetWriter block;
    for (const NetworkBehaviour* b : behaviours)
    {
        const auto& fields = b->networkSchema().fields();
        for (const FieldEntry& f : fields)
            if (f.unreliable)
                f.write(*b, block);
    }
    w.WritePackedUInt32(static_cast<uint32_t>(block.size()));
    w.WriteBytes(block.span());
}

bool PoseStream::ReadEntry(NetReader& r, Entry& entry)
{
    uint32_t key = r.ReadPackedUInt32();
    if (r.failed() || !PoseCodec::Read(r, entry.pose))
    {
        r.Fail();
        return false;
    }
    entry.netId = key / 2;
    entry.hasFields = (key & 1) != 0;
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
