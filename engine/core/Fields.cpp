/*
 * Builds the dotted field path that Fail puts into a ContentError, and shortens floats for JSON.
 */
#include "core/Fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Engine
{
std::string FieldContext::FieldPath() const
{
    std::string path;
    for (const std::string& segment : m_Path)
    {
        // Indices attach without a dot: "items", "[2]", "name" become items[2].name.
        if (!path.empty() && segment.front() != '[')
            path += '.';
        path += segment;
    }
    return path;
}

double Detail::ShortestDouble(float v)
{
    if (!std::isfinite(v))
        return v;
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, v);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

void FieldContext::Fail(const std::string& message) const
{
    throw ContentError(m_File, FieldPath(), message);
}
} // namespace Engine
