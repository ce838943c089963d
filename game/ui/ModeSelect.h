#pragma once
// Picks the rules of a multiplayer match on the create-game panel.
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Select.h"
#include "ui/Text.h"

namespace Vostrel::Rules
{
class ModeList;
class ModeDetails;
} // namespace Vostrel::Rules

namespace Vostrel::UI
{
class ModeSelect : public Select
{
public:
    Engine::Ref<Rules::ModeList> m_ModeList;
    Engine::Ref<Engine::UI::Text> m_ModeName, m_Description;

    static void Reflect(Engine::Fields<ModeSelect>& f)
    {
        f.Base<Select>()
            .Field("m_ModeList", &ModeSelect::m_ModeList)
            .Field("m_ModeName", &ModeSelect::m_ModeName)
            .Field("m_Description", &ModeSelect::m_Description);
    }

    // Null for an empty list.
    const Rules::ModeDetails* selectedMode() const;
    void AssignByIndex() override;

protected:
    void Awake() override;
};
} // namespace Vostrel::UI
