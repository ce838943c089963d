/*
 * Copies one leaderboard element into a row's widgets: the description and score as text, the
 * colour onto the badge. The widgets are references registered in Reflect, and Setup overwrites
 * what they showed, so a row can be filled again.
 */
#include "ui/LeaderboardUIElement.h"

#include "core/Log.h"
#include "scene/ComponentRegistry.h"
#include "scene/RefFields.h"
#include "ui/Image.h"
#include "ui/LeaderboardElement.h"
#include "ui/Text.h"

#include <string>

namespace Vostrel::UI
{
ENGINE_REGISTER_COMPONENT(Vostrel::UI::LeaderboardUIElement, "LeaderboardUIElement");

void LeaderboardUIElement::Reflect(Engine::Fields<LeaderboardUIElement>& f)
{
    f.Field("m_Description", &LeaderboardUIElement::m_Description)
        .Field("m_Score", &LeaderboardUIElement::m_Score)
        .Field("m_Badge", &LeaderboardUIElement::m_Badge);
}

void LeaderboardUIElement::Setup(const LeaderboardElement& element)
{
    // Each widget is checked by itself: a missing one logs a warning and the others are still
    // filled.
    if (m_Description)
        m_Description->SetText(element.description);
    else
        Engine::Log::Warning("No description text UI");
    if (m_Score)
        m_Score->SetText(std::to_string(element.score));
    else
        Engine::Log::Warning("No score text UI");
    if (m_Badge)
        m_Badge->SetColor(element.color);
    else
        Engine::Log::Warning("No badge image UI");
}
} // namespace Vostrel::UI
