#pragma once
// Multicast callback list. A handler may add or remove handlers (itself included)
// while the event is being raised; removed handlers are not called afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Engine
{
using EventHandle = uint64_t;

template <typename... Args> class Event
{
public:
    using Handler = std::function<void(Args...)>;

    // Returns a handle for Remove. Handlers added while raising are called from the next raise.
    EventHandle Add(Handler handler)
    {
        EventHandle id = ++m_NextId;
        m_Entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }

    void Remove(EventHandle id)
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
            if (it->id == id)
            {
                m_Entries.erase(it);
                return;
            }
    }

    void RemoveAll() { m_Entries.clear(); }
    bool HasHandlers() const { return !m_Entries.empty(); }
    size_t Count() const { return m_Entries.size(); }

    void Invoke(Args... args)
    {
        // Snapshot ids so edits during the raise are safe; re-check each is still present.
        std::vector<Entry> snapshot = m_Entries;
        for (const Entry& entry : snapshot)
        {
            if (!Contains(entry.id))
                continue;
            std::shared_ptr<Handler> keep = entry.handler;
            (*keep)(args...);
        }
    }

    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry
    {
        EventHandle id;
        std::shared_ptr<Handler> handler;
    };

    bool Contains(EventHandle id) const
    {
        for (const Entry& e : m_Entries)
            if (e.id == id)
                return true;
        return false;
    }

    std::vector<Entry> m_Entries;
    EventHandle m_NextId = 0;
};
} // namespace Engine
