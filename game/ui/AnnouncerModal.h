#pragma once
// The banner of round and game messages: a heading and a body.
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/Ref.h"

#include <string>

namespace Engine::UI
{
class Text;
}

namespace Vostrel::UI
{
class AnnouncerModal : public Utilities::Singleton<AnnouncerModal>
{
public:
    Engine::Ref<Engine::UI::Text> m_Body;    // optional
    Engine::Ref<Engine::UI::Text> m_Heading; // optional

    static void Reflect(Engine::Fields<AnnouncerModal>& f);

    void Show(const std::string& heading, const std::string& body);
    void Hide();

protected:
    void Awake() override;
};
} // namespace Vostrel::UI
