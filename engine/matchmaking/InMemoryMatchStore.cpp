#include "matchmaking/InMemoryMatchStore.h"

#include <mutex>

namespace Engine::Matchmaking
{
bool InMemoryMatchStore::Insert(MatchRecord record)
{
    std::unique_lock lock(m_Mutex);
    NetworkId id = record.networkId;
    if (m_Matches.contains(id))
        return false;
    std::uint64_t sequence = m_NextSequence++;
    m_Matches.emplace(id, Entry{sequence, std::move(record)});
    m_Order.emplace(sequence, id);
    return true;
}

std::optional<MatchRecord> InMemoryMatchStore::Find(NetworkId id) const
{
    std::shared_lock lock(m_Mutex);
    auto it = m_Matches.find(id);
    if (it == m_Matches.end())
        return std::nullopt;
    return it->second.record;
}

bool InMemoryMatchStore::Modify(NetworkId id, const std::function<bool(MatchRecord&)>& change)
{
    std::unique_lock lock(m_Mutex);
    auto it = m_Matches.find(id);
    if (it == m_Matches.end())
        return false;
    MatchRecord changed = it->second.record;
    if (!change(changed))
    {
        EraseLocked(it);
        return true;
    }
    // The network id is the key; a change may not move the record.
    changed.networkId = id;
    it->second.record = std::move(changed);
    return true;
}

bool InMemoryMatchStore::Remove(NetworkId id)
{
    std::unique_lock lock(m_Mutex);
    auto it = m_Matches.find(id);
    if (it == m_Matches.end())
        return false;
    EraseLocked(it);
    return true;
}

std::vector<MatchRecord> InMemoryMatchStore::ListListed(std::size_t offset, std::size_t count, double aliveSince) const
{
    std::vector<MatchRecord> page;
    if (count == 0)
        return page;
    std::shared_lock lock(m_Mutex);
    for (const auto& [sequence, id] : m_Order)
    {
        const MatchRecord& record = m_Matches.at(id).record;
        if (!record.listed || record.lastRefreshed < aliveSince)
            continue;
        if (offset > 0)
        {
            --offset;
            continue;
        }
        page.push_back(record);
        if (page.size() == count)
            break;
    }
    return page;
}

std::size_t InMemoryMatchStore::RemoveStale(double aliveSince)
{
    std::unique_lock lock(m_Mutex);
    std::size_t removed = 0;
    for (auto it = m_Matches.begin(); it != m_Matches.end();)
    {
        auto next = std::next(it);
        if (it->second.record.lastRefreshed < aliveSince)
        {
            EraseLocked(it);
            ++removed;
        }
        it = next;
    }
    return removed;
}

std::size_t InMemoryMatchStore::Count() const
{
    std::shared_lock lock(m_Mutex);
    return m_Matches.size();
}

void InMemoryMatchStore::EraseLocked(std::unordered_map<NetworkId, Entry>::iterator it)
{
    m_Order.erase(it->second.sequence);
    m_Matches.erase(it);
}
} // namespace Engine::Matchmaking
