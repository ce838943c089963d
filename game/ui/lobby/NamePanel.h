/*
 * Sets its label on start and on each enable, so a name changed in the meantime shows when the
 * panel is next enabled.
 */
#pragma once
// A label with the profile's player name.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"
#include "ui/Text.h"

namespace Vostrel::UI
{
class NamePanel : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_NameLabel;

    static void Reflect(Engine::Fields<NamePanel>& f) { f.Field("m_NameLabel", &NamePanel::m_NameLabel); }

protected:
    void Start() override { Refresh(); }
    void OnEnable() override { Refresh(); }

private:
    void Refresh();
};
} // namespace Vostrel::UI
