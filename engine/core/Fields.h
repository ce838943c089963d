#pragma once
// Field descriptions: a type lists its authored fields once, by name, in order,
// and generic code reads them from JSON (overwrite mode) and writes them back.
//
//   static void Reflect(Engine::Fields<MapDetails>& f)
//   {
//       f.Field("m_Name", &MapDetails::m_Name).Field("m_Id", &MapDetails::m_Id);
//   }
#include "core/Errors.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine
{
using Json = nlohmann::ordered_json;

// Carried through a read or write: names the file and the field path for errors.
// Scene loading derives from it to resolve references between objects.
class FieldContext
{
public:
    explicit FieldContext(std::string file = {}) : m_File(std::move(file)) {}
    virtual ~FieldContext() = default;

    const std::string& File() const { return m_File; }
    std::string FieldPath() const;
    [[noreturn]] void Fail(const std::string& message) const;

    // Scoped push of a field name or array index onto the path.
    class Scope
    {
    public:
        Scope(FieldContext& ctx, std::string segment) : m_Ctx(ctx)
        {
            ctx.m_Path.push_back(std::move(segment));
        }
        ~Scope() { m_Ctx.m_Path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FieldContext& m_Ctx;
    };

private:
    std::string m_File;
    std::vector<std::string> m_Path;
};

// Per-type JSON conversion. Specialise for new value types.
template <typename T, typename Enable = void> struct FieldTraits;

template <typename T> class Fields;

template <typename T>
concept Reflectable = requires(Fields<T>& f)
{
    T::Reflect(f);
};

template <typename T> class Fields
{
public:
    struct Entry
    {
        std::string name;
        std::function<void(T&, const Json&, FieldContext&)> read;
        std::function<Json(const T&, FieldContext&)> write;
    };

    template <typename M, typename C> Fields& Field(std::string name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "field must belong to the type or one of its bases");
        Entry e;
        e.name = std::move(name);
        e.read = [member](T& obj, const Json& j, FieldContext& ctx)
        { FieldTraits<M>::Read(j, static_cast<C&>(obj).*member, ctx); };
        e.write = [member](const T& obj, FieldContext& ctx)
        { return FieldTraits<M>::Write(static_cast<const C&>(obj).*member, ctx); };
        Add(std::move(e));
        return *this;
    }

    // Lists a base class's fields first, as its own Reflect describes them.
    template <typename B> Fields& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        Fields<B> base;
        B::Reflect(base);
        for (const auto& be : base.Entries())
        {
            Entry e;
            e.name = be.name;
            e.read = [r = be.read](T& obj, const Json& j, FieldContext& ctx)
            { r(static_cast<B&>(obj), j, ctx); };
            e.write = [w = be.write](const T& obj, FieldContext& ctx)
            { return w(static_cast<const B&>(obj), ctx); };
            Add(std::move(e));
        }
        return *this;
    }

    const std::vector<Entry>& Entries() const { return m_Entries; }
    const Entry* Find(const std::string& name) const
    {
        for (const Entry& e : m_Entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }

private:
    void Add(Entry e)
    {
        // A derived class may re-list a base field (to change nothing but order); keep the last.
        for (Entry& existing : m_Entries)
            if (existing.name == e.name)
            {
                existing = std::move(e);
                return;
            }
        m_Entries.push_back(std::move(e));
    }
    std::vector<Entry> m_Entries;
};

template <Reflectable T> const Fields<T>& FieldsOf()
{
    static const Fields<T> fields = []
    {
        Fields<T> f;
        T::Reflect(f);
        return f;
    }();
    return fields;
}

// Overwrite mode: present keys replace fields, absent keys keep them, unknown keys are ignored.
template <Reflectable T> void ReadFields(T& obj, const Json& j, FieldContext& ctx)
{
    if (!j.is_object())
        ctx.Fail("expected an object, got " + std::string(j.type_name()));
    for (const auto& entry : FieldsOf<T>().Entries())
    {
        auto it = j.find(entry.name);
        if (it == j.end())
            continue;
        FieldContext::Scope scope(ctx, entry.name);
        entry.read(obj, *it, ctx);
    }
}

template <Reflectable T> Json WriteFields(const T& obj, FieldContext& ctx)
{
    Json j = Json::object();
    for (const auto& entry : FieldsOf<T>().Entries())
    {
        FieldContext::Scope scope(ctx, entry.name);
        j[entry.name] = entry.write(obj, ctx);
    }
    return j;
}

// ---- value traits ----

template <> struct FieldTraits<bool>
{
    static void Read(const Json& j, bool& v, FieldContext& ctx)
    {
        if (!j.is_boolean())
            ctx.Fail("expected a boolean, got " + j.dump());
        v = j.get<bool>();
    }
    static Json Write(bool v, FieldContext&) { return v; }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static void Read(const Json& j, T& v, FieldContext& ctx)
    {
        if (j.is_number_unsigned())
        {
            uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                ctx.Fail("value " + j.dump() + " is out of range");
            v = static_cast<T>(u);
        }
        else if (j.is_number_integer())
        {
            int64_t s = j.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>)
            {
                if (s < 0)
                    ctx.Fail("value " + j.dump() + " is out of range");
            }
            else if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                     s > static_cast<int64_t>(std::numeric_limits<T>::max()))
                ctx.Fail("value " + j.dump() + " is out of range");
            v = static_cast<T>(s);
        }
        else
            ctx.Fail("expected an integer, got " + j.dump());
    }
    static Json Write(T v, FieldContext&) { return v; }
};

namespace Detail
{
// The shortest decimal that reads back as the same float (0.6f is written 0.6, not 0.6000000238).
double ShortestDouble(float v);
} // namespace Detail

template <typename T> struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static void Read(const Json& j, T& v, FieldContext& ctx)
    {
        if (!j.is_number())
            ctx.Fail("expected a number, got " + j.dump());
        T read = j.get<T>();
        // JSON has no infinity: a value too large for the type could never be written back.
        if (!std::isfinite(read))
            ctx.Fail("value " + j.dump() + " is out of range");
        v = read;
    }
    static Json Write(T v, FieldContext&)
    {
        if constexpr (std::is_same_v<T, float>)
            return Detail::ShortestDouble(v);
        else
            return v;
    }
};

// Enumerations are authored and stored as their integer values.
template <typename T> struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static void Read(const Json& j, T& v, FieldContext& ctx)
    {
        std::underlying_type_t<T> raw{};
        FieldTraits<std::underlying_type_t<T>>::Read(j, raw, ctx);
        v = static_cast<T>(raw);
    }
    static Json Write(T v, FieldContext&) { return static_cast<std::underlying_type_t<T>>(v); }
};

template <> struct FieldTraits<std::string>
{
    static void Read(const Json& j, std::string& v, FieldContext& ctx)
    {
        if (!j.is_string())
            ctx.Fail("expected a string, got " + j.dump());
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v, FieldContext&) { return v; }
};

// Arrays are replaced whole.
template <typename T> struct FieldTraits<std::vector<T>>
{
    static void Read(const Json& j, std::vector<T>& v, FieldContext& ctx)
    {
        if (!j.is_array())
            ctx.Fail("expected an array, got " + std::string(j.type_name()));
        // Read in place: reference fields remember element addresses until they resolve.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
        {
            FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            FieldTraits<T>::Read(j[i], v[i], ctx);
        }
    }
    static Json Write(const std::vector<T>& v, FieldContext& ctx)
    {
        Json j = Json::array();
        for (size_t i = 0; i < v.size(); ++i)
        {
            FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            j.push_back(FieldTraits<T>::Write(v[i], ctx));
        }
        return j;
    }
};

// vector<bool> has no element references; read through a plain bool.
template <> struct FieldTraits<std::vector<bool>>
{
    static void Read(const Json& j, std::vector<bool>& v, FieldContext& ctx)
    {
        if (!j.is_array())
            ctx.Fail("expected an array, got " + std::string(j.type_name()));
        std::vector<bool> result;
        for (size_t i = 0; i < j.size(); ++i)
        {
            FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            bool b = false;
            FieldTraits<bool>::Read(j[i], b, ctx);
            result.push_back(b);
        }
        v = std::move(result);
    }
    static Json Write(const std::vector<bool>& v, FieldContext&)
    {
        Json j = Json::array();
        for (bool b : v)
            j.push_back(b);
        return j;
    }
};

template <typename T, size_t N> struct FieldTraits<std::array<T, N>>
{
    static void Read(const Json& j, std::array<T, N>& v, FieldContext& ctx)
    {
        if (!j.is_array() || j.size() != N)
            ctx.Fail("expected an array of " + std::to_string(N) + " values, got " + j.dump());
        for (size_t i = 0; i < N; ++i)
        {
            FieldContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            FieldTraits<T>::Read(j[i], v[i], ctx);
        }
    }
    static Json Write(const std::array<T, N>& v, FieldContext& ctx)
    {
        Json j = Json::array();
        for (const T& e : v)
            j.push_back(FieldTraits<T>::Write(e, ctx));
        return j;
    }
};

// Nested records with their own Reflect are read in overwrite mode too.
template <Reflectable T> struct FieldTraits<T>
{
    static void Read(const Json& j, T& v, FieldContext& ctx) { ReadFields(v, j, ctx); }
    static Json Write(const T& v, FieldContext& ctx) { return WriteFields(v, ctx); }
};
} // namespace Engine
