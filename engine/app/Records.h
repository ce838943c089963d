#pragma once
// The record serialiser: a record's described fields (core/Fields.h) as compact JSON,
// and back in overwrite mode.
//
//   std::string text = Records::ToJson(profile);           // keys in field order
//   Records::FromJsonOverwrite(text, profile, "profile.sav");
//
// Reading: keys present replace their fields, absent keys keep the field's value,
// unknown keys are ignored, arrays are replaced whole, nested records are read the same
// way. It is all or nothing: on any error (bad JSON, a value of the wrong type or out of
// range) the record is left exactly as it was and RecordError names the key.
// Hooks: a record's OnBeforeSerialize() runs before it is written and OnAfterDeserialize()
// after a successful read (the top-level record's, not those of nested records).
// 64-bit integers are kept exact both ways.
#include "core/Fields.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine::Records
{
class RecordError : public std::runtime_error
{
public:
    // key: the offending field path ("settingsData.musicVolume", "levels[2].id"); empty when
    // the text as a whole is at fault.
    RecordError(std::string source, std::string key, const std::string& message);
    const std::string& Source() const { return m_Source; }
    const std::string& Key() const { return m_Key; }

private:
    std::string m_Source;
    std::string m_Key;
};

template <typename T>
concept HasBeforeSerialize = requires(T& record)
{
    record.OnBeforeSerialize();
};
template <typename T>
concept HasAfterDeserialize = requires(T& record)
{
    record.OnAfterDeserialize();
};

namespace Detail
{
Json Parse(std::string_view text, const std::string& source);
[[noreturn]] void Rethrow(const ContentError& error, const std::string& source);
} // namespace Detail

template <Reflectable T> Json ToJsonValue(T& record)
{
    if constexpr (HasBeforeSerialize<T>)
        record.OnBeforeSerialize();
    FieldContext ctx;
    return WriteFields(static_cast<const T&>(record), ctx);
}

template <Reflectable T>
requires(!HasBeforeSerialize<T>) Json ToJsonValue(const T& record)
{
    FieldContext ctx;
    return WriteFields(record, ctx);
}

// Compact JSON text (no spaces or line breaks), UTF-8. Bytes in strings that are not valid
// UTF-8 are written as U+FFFD rather than making the record unsavable.
inline std::string Dump(const Json& json)
{
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <Reflectable T> std::string ToJson(T& record)
{
    return Dump(ToJsonValue(record));
}

template <Reflectable T>
requires(!HasBeforeSerialize<T>) std::string ToJson(const T& record)
{
    return Dump(ToJsonValue(record));
}

// `source` names the text in errors (a file name).
template <Reflectable T>
void FromJsonValueOverwrite(const Json& json, T& record, const std::string& source = {})
{
    static_assert(std::is_copy_constructible_v<T> && std::is_move_assignable_v<T>,
                  "records are read into a copy so that a failed read changes nothing");
    if (!json.is_object())
        throw RecordError(source, "", "expected a JSON object, got " + std::string(json.type_name()));
    T updated = record;
    try
    {
        FieldContext ctx(source);
        ReadFields(updated, json, ctx);
    }
    catch (const ContentError& error)
    {
        Detail::Rethrow(error, source);
    }
    if constexpr (HasAfterDeserialize<T>)
        updated.OnAfterDeserialize();
    record = std::move(updated);
}

template <Reflectable T>
void FromJsonOverwrite(std::string_view text, T& record, const std::string& source = {})
{
    FromJsonValueOverwrite(Detail::Parse(text, source), record, source);
}
} // namespace Engine::Records
