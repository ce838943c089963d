#pragma once
// A data asset: authored values loaded once from content/assets/PATH.json
// ({"type": "RegisteredName", ...fields}) and shared for the whole run.
#include "scene/Object.h"

#include <string>

namespace Engine
{
class Asset : public Object
{
public:
    const std::string& path() const { return m_Path; }
    virtual void OnLoaded() {} // after its fields are read

private:
    friend class Content;
    std::string m_Path;
};
} // namespace Engine
