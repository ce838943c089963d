#include "matchmaking/InMemoryMatchStore.h"

#include <mutex>

namespace Engine::Matchmaking
{
bool InMemoryMatchStore::Insert(MatchRecord record)
{
    std::unique_lock lock(m_Mutex);
    NetworkId id = record.networkId;
    if (m_Index.contains(id))
        return false;
    std::uint64_t sequence = m_NextSequence++;
    m_Index.emplace(id, sequence);
    m_Records.emplace(sequence, std::move(record));
    return true;
}

std::optional<MatchRecord> InMemoryMatchStore::Find(NetworkId id) const
{
    std::shared_lock lock(m_Mutex);
    auto it = m_Index.find(id);
    if (it == m_Index.end())
        return std::nullopt;
    return m_Records.at(it->second);
}

bool InMemoryMatchStore::Modify(NetworkId id, const std::function<bool(MatchRecord&)>& change)
{
    std::unique_lock lock(m_Mutex);
    auto it = m_Index.find(id);
    if (it == m_Index.end())
        return false;
    MatchRecord& stored = m_Records.at(it->second);
    MatchRecord changed = stored;
    if (!change(changed))
    {
        m_Records.erase(it->second);
        m_Index.erase(it);
        return true;
    }
    // The network id is the key; a change may not move the record.
    changed.networkId = id;
    stored = std::move(changed);
    return true;
}

bool InMemoryMatchStore::Remove(NetworkId id)
{
    std::unique_lock lock(m_Mutex);
    auto it = m_Index.find(id);
    if (it == m_Index.end())
        return false;
    m_Records.erase(it->second);
    m_Index.erase(it);
    return true;
}

std::vector<MatchRecord> InMemoryMatchStore::ListListed(std::size_t offset, std::size_t count,
                                                        double aliveSince) const
{
    std::vector<MatchRecord> page;
    if (count == 0)
        return page;
    std::shared_lock lock(m_Mutex);
    for (const auto& [sequence, record] : m_Records)
    {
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
    for (auto it = m_Records.begin(); it != m_Records.end();)
    {
        if (it->second.lastRefreshed < aliveSince)
        {
            m_Index.erase(it->second.networkId);
            it = m_Records.erase(it);
            ++removed;
        }
        else
        {
            ++it;
        }
    }
    return removed;
}

std::size_t InMemoryMatchStore::Count() const
{
    std::shared_lock lock(m_Mutex);
    return m_Index.size();
}
} // namespace Engine::Matchmaking
