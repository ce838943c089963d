#include "core/Fields.h"

namespace Engine
{
std::string FieldContext::FieldPath() const
{
    std::string path;
    for (const std::string& segment : m_Path)
    {
        if (!path.empty() && segment.front() != '[')
            path += '.';
        path += segment;
    }
    return path;
}

void FieldContext::Fail(const std::string& message) const
{
    throw ContentError(m_File, FieldPath(), message);
}
} // namespace Engine
