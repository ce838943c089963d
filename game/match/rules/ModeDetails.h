/*
 * Describes one game mode through its texts, its id and references to a rules template and a score
 * display object. The same type serves authored modes, filled through Reflect, and modes built in
 * code through the constructors. The index is kept apart from the authored data and has to be
 * assigned with SetIndex.
 */
#pragma once
// An authored game mode, or one built at run time for a single-player level.
#include "core/Fields.h"
#include "match/rules/RulesProcessor.h"
#include "scene/GameObject.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <string>

namespace Vostrel::Rules
{
class ModeDetails
{
public:
    ModeDetails() = default;
    // No rules are attached here: the reference stays empty, as do the abbreviation, the id and
    // the score object.
    ModeDetails(std::string name, std::string description)
        : m_Name(std::move(name)), m_Description(std::move(description))
    {
    }
    // Refers to the given component without taking ownership, so the caller keeps it alive. The
    // abbreviation and the id stay empty.
    ModeDetails(std::string name, std::string description, RulesProcessor* rulesProcessor)
        : m_Name(std::move(name)), m_Description(std::move(description)), m_RulesProcessor(rulesProcessor)
    {
    }

    const std::string& modeName() const { return m_Name; }
    const std::string& abbreviation() const { return m_Abbreviation; }
    const std::string& description() const { return m_Description; }
    const std::string& id() const { return m_Id; }
    // The template's own component, not a copy.
    RulesProcessor* rulesProcessor() const { return m_RulesProcessor.Get(); }
    Engine::GameObject* hudScoreObject() const { return m_HudScoreObject.Get(); }
    int index() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }

    static void Reflect(Engine::Fields<ModeDetails>& f)
    {
        f.Field("m_Name", &ModeDetails::m_Name)
            .Field("m_Abbreviation", &ModeDetails::m_Abbreviation)
            .Field("m_Description", &ModeDetails::m_Description)
            .Field("m_Id", &ModeDetails::m_Id)
            .Field("m_RulesProcessor", &ModeDetails::m_RulesProcessor)
            .Field("m_HudScoreObject", &ModeDetails::m_HudScoreObject);
    }

private:
    std::string m_Name;
    std::string m_Abbreviation;
    std::string m_Description;
    std::string m_Id;
    Engine::Ref<RulesProcessor> m_RulesProcessor;
    Engine::Ref<Engine::GameObject> m_HudScoreObject;
    // Not listed in Reflect. It starts at 0, so a mode that was never given an index looks like
    // the first one.
    int m_Index = 0;
};
} // namespace Vostrel::Rules
