/*
 * Calls component methods by name for authored UI events and messages. Find returns the first
 * registered entry whose method and type names match and whose accepts() agrees to the component,
 * so registration order settles ties. Invoke runs that entry on a call's single target, while
 * SendMessage tries each live component of an object.
 */
#include "ui/UIEvent.h"

#include "core/Log.h"
#include "scene/GameObject.h"

namespace Engine::UI
{
UIMethodRegistry& UIMethodRegistry::Instance()
{
    static UIMethodRegistry registry;
    return registry;
}

void UIMethodRegistry::Register(Entry entry)
{
    m_Entries.push_back(std::move(entry));
}

static bool TypeMatches(const std::string& typeName, std::string_view qualifier)
{
    // With "Menu" and "MyGame::UI::Menu" the last four characters match and the one before them is
    // ':'. "SubMenu" fails because that character is 'b'.
    if (qualifier.empty() || typeName == qualifier)
        return true;
    // "Menu" matches "MyGame::UI::Menu"
    return typeName.size() > qualifier.size() + 1 &&
           typeName.compare(typeName.size() - qualifier.size(), qualifier.size(), qualifier) == 0 &&
           typeName[typeName.size() - qualifier.size() - 1] == ':';
}

const UIMethodRegistry::Entry* UIMethodRegistry::Find(Component& target, const std::string& method) const
{
    std::string_view name = method;
    std::string_view qualifier;
    // "Menu.Open" splits into qualifier "Menu" and name "Open". Without a dot the qualifier stays
    // empty and fits every type.
    if (size_t dot = name.rfind('.'); dot != std::string_view::npos)
    {
        qualifier = name.substr(0, dot);
        name = name.substr(dot + 1);
    }
    for (const Entry& e : m_Entries)
        if (e.method == name && TypeMatches(e.typeName, qualifier) && e.accepts(target))
            return &e;
    return nullptr;
}

bool UIMethodRegistry::Invoke(const PersistentCall& call, const CallArgument& eventArgument) const
{
    Component* target = call.m_Target.Get();
    if (!target)
    {
        Log::Warning("[ui] authored call to \"" + call.m_Method +
                     "\" has no target (unset or destroyed); skipped");
        return false;
    }
    const Entry* entry = Find(*target, call.m_Method);
    if (!entry)
    {
        Log::Warning("[ui] no method \"" + call.m_Method + "\" registered for the component on \"" +
                     target->name() + "\"; register it with ENGINE_REGISTER_UI_METHOD");
        return false;
    }
    entry->invoke(*target, call, eventArgument);
    return true;
}

int UIMethodRegistry::SendMessage(GameObject& object, const std::string& method) const
{
    int calls = 0;
    // Collected before the first call, so a method that adds components does not change the list
    // being walked.
    std::vector<Component*> targets;
    for (const auto& c : object.components())
        if (!c->isDestroyed())
            targets.push_back(c.get());
    PersistentCall call;
    call.m_Method = method;
    call.m_Dynamic = false;
    for (Component* c : targets)
        if (const Entry* entry = Find(*c, method))
        {
            entry->invoke(*c, call, std::monostate{});
            ++calls;
        }
    return calls;
}
} // namespace Engine::UI
