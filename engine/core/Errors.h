#pragma once
// The error types game code throws and callers may catch.
#include <stdexcept>
#include <string>

namespace Engine
{
// A bad argument; carries the parameter's name.
class ArgumentError : public std::invalid_argument
{
public:
    ArgumentError(std::string paramName, const std::string& message)
        : std::invalid_argument(message), m_ParamName(std::move(paramName))
    {
    }
    const std::string& ParamName() const { return m_ParamName; }

private:
    std::string m_ParamName;
};

// An operation not valid in the object's current state.
class InvalidOperationError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// An index outside a collection's range.
class IndexError : public std::out_of_range
{
public:
    using std::out_of_range::out_of_range;
};

// Authored content that cannot be loaded: names the file and, where known, the field.
class ContentError : public std::runtime_error
{
public:
    ContentError(std::string file, std::string field, const std::string& message)
        : std::runtime_error(Describe(file, field, message)), m_File(std::move(file)),
          m_Field(std::move(field))
    {
    }
    const std::string& File() const { return m_File; }
    const std::string& Field() const { return m_Field; }

private:
    static std::string Describe(const std::string& file, const std::string& field, const std::string& message)
    {
        std::string where = file;
        if (!field.empty())
            where += (where.empty() ? "field '" : ": field '") + field + "'";
        return "[content] " + (where.empty() ? "" : where + ": ") + message;
    }
    std::string m_File;
    std::string m_Field;
};
} // namespace Engine
