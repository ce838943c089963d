#pragma once
// The wire schema of a networked component, declared once, in order:
//
//   static void DeclareNetwork(Engine::Net::Schema<Door>& s)
//   {
//       s.Field("m_Owner", &Door::m_Owner, &Door::OnOwnerChanged)
//        .Field("m_Opened", &Door::m_Opened)
//        .Rpc("RpcKnock", &Door::RpcKnock);
//   }
//
// Field i has dirty bit 1 << i; commands and RPCs are numbered in declaration order.
//
// A field followed by .Unreliable() is latest-wins: on an object with a NetworkTransform its
// value rides in every pose of the object instead of a reliable update, from the device that
// simulates the object (a client-authority owner, else the server) to every other one. A lost
// pose is mended by the next; hooks run on receivers when the value changes.
#include "core/Errors.h"
#include "net/HandlerClock.h"
#include "net/NetCodec.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine::Net
{
class NetworkBehaviour;

inline constexpr int MAX_SYNC_FIELDS = 32;

// Identifies a member (data or function) by its pointer's type and bits.
struct MemberKey
{
    std::type_index type = typeid(void);
    std::array<unsigned char, 2 * sizeof(void*)> bits{};

    template <typename P> static MemberKey Of(P pointer)
    {
        static_assert(sizeof(P) <= 2 * sizeof(void*));
        MemberKey key;
        key.type = typeid(P);
        std::memcpy(key.bits.data(), &pointer, sizeof(P));
        return key;
    }
    bool operator==(const MemberKey& other) const { return type == other.type && bits == other.bits; }
};

struct FieldEntry
{
    std::string name;
    MemberKey key;
    bool hasHook = false;
    bool unreliable = false;
    std::function<void(const NetworkBehaviour&, NetWriter&)> write;
    // Decodes into a temporary and drops it: checks a value without touching the object.
    std::function<void(NetReader&)> skip;
    // Stores the decoded value, or hands it to the change hook when runHook is set.
    std::function<void(NetworkBehaviour&, NetReader&, bool runHook)> read;
    // Calls the hook with a value of the field's type.
    std::function<void(NetworkBehaviour&, const void*)> hook;
    // A latest-wins value: decodes it (a non-finite number fails the reader) and, when apply is
    // set and it differs from the field, stores it or hands it to the hook. True when it differed.
    std::function<bool(NetworkBehaviour&, NetReader&, bool apply, bool runHook)> readLatest;
    // The latest-wins wire form (the field's codec unless declared otherwise).
    std::function<void(const NetworkBehaviour&, NetWriter&)> writeLatest;
    // A float field's form as an angle in degrees: 16 bits of a turn (see Schema::Angle).
    std::function<void(const NetworkBehaviour&, NetWriter&)> writeAngle;
    std::function<bool(NetworkBehaviour&, NetReader&, bool apply, bool runHook)> readAngle;
};

// An angle in degrees as 16 bits of a turn, decoded into [0, 360).
namespace AngleForm
{
inline constexpr float STEP_DEGREES = 360.0f / 65536.0f;
inline void Write(NetWriter& w, float degrees)
{
    float turns = std::isfinite(degrees) ? degrees / 360.0f : 0.0f;
    turns -= std::floor(turns);
    auto steps = static_cast<uint32_t>(std::lround(turns * 65536.0f)) & 0xFFFFu;
    w.WriteByte(static_cast<uint8_t>(steps & 0xFF));
    w.WriteByte(static_cast<uint8_t>(steps >> 8));
}
inline float Read(NetReader& r)
{
    uint32_t low = r.ReadByte();
    uint32_t high = r.ReadByte();
    return static_cast<float>(low | (high << 8)) * STEP_DEGREES;
}
} // namespace AngleForm

// Whether every number of a value is finite (values without numbers always are).
template <typename V> bool FiniteValue(const V& value)
{
    if constexpr (std::is_floating_point_v<V>)
        return std::isfinite(value);
    else if constexpr (requires {
                           typename V::value_type;
                           value.length();
                           value[0];
                       })
    {
        if constexpr (std::is_floating_point_v<typename V::value_type>)
            for (int i = 0; i < static_cast<int>(value.length()); ++i)
                if (!std::isfinite(value[i]))
                    return false;
        return true;
    }
    else
        return true;
}

struct CallEntry
{
    std::string name;
    MemberKey key;
    // Decodes every argument; calls only when all of them decoded and nothing is left over.
    std::function<bool(NetworkBehaviour&, NetReader&)> invoke;
};

class SchemaBase
{
public:
    const std::vector<FieldEntry>& fields() const { return m_Fields; }
    const std::vector<CallEntry>& commands() const { return m_Commands; }
    const std::vector<CallEntry>& rpcs() const { return m_Rpcs; }
    int FindField(const MemberKey& key) const { return Find(m_Fields, key); }
    int FindCommand(const MemberKey& key) const { return Find(m_Commands, key); }
    int FindRpc(const MemberKey& key) const { return Find(m_Rpcs, key); }
    bool empty() const { return m_Fields.empty() && m_Commands.empty() && m_Rpcs.empty(); }
    // The dirty bits of the latest-wins fields.
    uint32_t unreliableMask() const { return m_UnreliableMask; }

protected:
    template <typename E> static int Find(const std::vector<E>& entries, const MemberKey& key)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].key == key)
                return static_cast<int>(i);
        return -1;
    }
    void AddField(FieldEntry entry)
    {
        if (m_Fields.size() >= MAX_SYNC_FIELDS)
            throw InvalidOperationError("[net] more than 32 replicated fields declared (at '" + entry.name +
                                        "')");
        if (entry.unreliable)
            m_UnreliableMask |= 1u << m_Fields.size();
        m_Fields.push_back(std::move(entry));
    }
    void MarkLastUnreliable()
    {
        if (m_Fields.empty())
            throw InvalidOperationError("[net] Unreliable() must follow the field it marks");
        m_Fields.back().unreliable = true;
        m_UnreliableMask |= 1u << (m_Fields.size() - 1);
    }
    void MarkLastAngle()
    {
        if (m_Fields.empty() || !m_Fields.back().unreliable || !m_Fields.back().writeAngle)
            throw InvalidOperationError("[net] Angle() must follow Unreliable() on a float field");
        m_Fields.back().writeLatest = m_Fields.back().writeAngle;
        m_Fields.back().readLatest = m_Fields.back().readAngle;
    }
    void Append(const SchemaBase& base)
    {
        for (const FieldEntry& f : base.m_Fields)
            AddField(f);
        m_Commands.insert(m_Commands.end(), base.m_Commands.begin(), base.m_Commands.end());
        m_Rpcs.insert(m_Rpcs.end(), base.m_Rpcs.begin(), base.m_Rpcs.end());
    }

    std::vector<FieldEntry> m_Fields;
    std::vector<CallEntry> m_Commands;
    std::vector<CallEntry> m_Rpcs;
    uint32_t m_UnreliableMask = 0;
};

template <typename T> const SchemaBase& SchemaFor();

template <typename T> class Schema : public SchemaBase
{
public:
    // A replicated field without a change hook.
    template <typename V, typename C> Schema& Field(std::string name, V C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or one of its bases");
        static_assert(NetSerializable<V>, "no NetCodec for this field type");
        FieldEntry e = MakeField(std::move(name), member);
        AddField(std::move(e));
        return *this;
    }

    // A replicated field whose hook receives the new value (and stores it through the setter).
    template <typename V, typename C, typename H, typename A>
    Schema& Field(std::string name, V C::*member, void (H::*hook)(A))
    {
        static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<H, T>);
        static_assert(std::is_same_v<std::decay_t<A>, V>, "the hook must take the field's type");
        FieldEntry e = MakeField(std::move(name), member);
        e.hasHook = true;
        e.hook = [hook](NetworkBehaviour& b, const void* value)
        {
            HandlerScope timed;
            (static_cast<H&>(static_cast<T&>(b)).*hook)(*static_cast<const V*>(value));
        };
        auto store = [member, hook](NetworkBehaviour& b, V& value, bool runHook)
        {
            T& self = static_cast<T&>(b);
            if (runHook)
            {
                HandlerScope timed;
                (static_cast<H&>(self).*hook)(value);
            }
            else
                static_cast<C&>(self).*member = std::move(value);
        };
        e.read = [store](NetworkBehaviour& b, NetReader& r, bool runHook)
        {
            V value{};
            NetCodec<V>::Read(r, value);
            if (!r.failed())
                store(b, value, runHook);
        };
        e.readLatest = MakeReadLatest(member, store);
        AddAngleForm(e, member, store);
        AddField(std::move(e));
        return *this;
    }

    // Marks the field declared just before as latest-wins (see above).
    Schema& Unreliable()
    {
        MarkLastUnreliable();
        return *this;
    }

    // After Unreliable() on a float field of degrees: it rides in 16 bits of a turn (steps of
    // 0.0055 degrees) and arrives in [0, 360), the same direction as sent.
    Schema& Angle()
    {
        MarkLastAngle();
        return *this;
    }

    // A server command: sent by the owning client, run on the server.
    template <typename C, typename... P> Schema& Command(std::string name, void (C::*function)(P...))
    {
        m_Commands.push_back(MakeCall(std::move(name), function));
        return *this;
    }

    // A client RPC: sent by the server, run on every client (the host's local client included).
    template <typename C, typename... P> Schema& Rpc(std::string name, void (C::*function)(P...))
    {
        m_Rpcs.push_back(MakeCall(std::move(name), function));
        return *this;
    }

    // Lists a networked base class's declarations first.
    template <typename B> Schema& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        Append(SchemaFor<B>());
        return *this;
    }

private:
    template <typename V, typename C> static FieldEntry MakeField(std::string name, V C::*member)
    {
        FieldEntry e;
        e.name = std::move(name);
        e.key = MemberKey::Of(member);
        e.write = [member](const NetworkBehaviour& b, NetWriter& w)
        { NetCodec<V>::Write(w, static_cast<const C&>(static_cast<const T&>(b)).*member); };
        e.skip = [](NetReader& r)
        {
            V value{};
            NetCodec<V>::Read(r, value);
        };
        e.read = [member](NetworkBehaviour& b, NetReader& r, bool)
        {
            V value{};
            NetCodec<V>::Read(r, value);
            if (!r.failed())
                static_cast<C&>(static_cast<T&>(b)).*member = std::move(value);
        };
        auto store = [member](NetworkBehaviour& b, V& value, bool)
        { static_cast<C&>(static_cast<T&>(b)).*member = std::move(value); };
        e.readLatest = MakeReadLatest(member, store);
        e.writeLatest = e.write;
        AddAngleForm(e, member, store);
        return e;
    }

    template <typename V, typename C, typename Store>
    static void AddAngleForm(FieldEntry& e, V C::*member, Store store)
    {
        if constexpr (std::is_same_v<V, float>)
        {
            e.writeAngle = [member](const NetworkBehaviour& b, NetWriter& w)
            { AngleForm::Write(w, static_cast<const C&>(static_cast<const T&>(b)).*member); };
            e.readAngle = [member, store](NetworkBehaviour& b, NetReader& r, bool apply, bool runHook)
            {
                float value = AngleForm::Read(r);
                if (r.failed() || static_cast<const C&>(static_cast<const T&>(b)).*member == value)
                    return false;
                if (apply)
                    store(b, value, runHook);
                return true;
            };
        }
    }

    template <typename V, typename C, typename Store> static auto MakeReadLatest(V C::*member, Store store)
    {
        return [member, store](NetworkBehaviour& b, NetReader& r, bool apply, bool runHook)
        {
            V value{};
            NetCodec<V>::Read(r, value);
            if (r.failed() || !FiniteValue(value))
            {
                r.Fail();
                return false;
            }
            if (static_cast<const C&>(static_cast<const T&>(b)).*member == value)
                return false;
            if (apply)
                store(b, value, runHook);
            return true;
        };
    }

    template <typename C, typename... P>
    static CallEntry MakeCall(std::string name, void (C::*function)(P...))
    {
        static_assert(std::is_base_of_v<C, T>);
        static_assert((NetSerializable<std::decay_t<P>> && ...), "no NetCodec for an argument type");
        CallEntry e;
        e.name = std::move(name);
        e.key = MemberKey::Of(function);
        e.invoke = [function](NetworkBehaviour& b, NetReader& r)
        {
            std::tuple<std::decay_t<P>...> args{};
            std::apply([&r](auto&... a) { (NetCodec<std::decay_t<decltype(a)>>::Read(r, a), ...); }, args);
            if (!r.finishedCleanly())
                return false;
            C& self = static_cast<C&>(static_cast<T&>(b));
            HandlerScope timed;
            std::apply([&self, function](auto&... a) { (self.*function)(a...); }, args);
            return true;
        };
        return e;
    }
};

template <typename T>
concept DeclaresNetwork = requires(Schema<T>& s)
{
    T::DeclareNetwork(s);
};

// The schema of T, built once from T::DeclareNetwork (empty when T declares nothing).
template <typename T> const SchemaBase& SchemaFor()
{
    static const Schema<T> schema = []
    {
        Schema<T> s;
        if constexpr (DeclaresNetwork<T>)
            T::DeclareNetwork(s);
        return s;
    }();
    return schema;
}
} // namespace Engine::Net
