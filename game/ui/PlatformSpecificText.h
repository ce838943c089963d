#pragma once
// A label whose text is the phone wording (the desktop wording is kept for the authors).
#include "core/Fields.h"
#include "scene/Behaviour.h"

#include <string>

namespace Vostrel::UI
{
class PlatformSpecificText : public Engine::Behaviour
{
public:
    std::string m_Mobile, m_Standalone;

    static void Reflect(Engine::Fields<PlatformSpecificText>& f)
    {
        f.Field("m_Mobile", &PlatformSpecificText::m_Mobile)
            .Field("m_Standalone", &PlatformSpecificText::m_Standalone);
    }

protected:
    void Awake() override;
};
} // namespace Vostrel::UI
