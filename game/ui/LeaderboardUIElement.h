#pragma once
// One leaderboard row: who, their score and a badge in their colour.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

namespace Engine::UI
{
class Image;
class Text;
} // namespace Engine::UI

namespace Vostrel::UI
{
struct LeaderboardElement;

class LeaderboardUIElement : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_Description;
    Engine::Ref<Engine::UI::Text> m_Score;
    Engine::Ref<Engine::UI::Image> m_Badge;

    static void Reflect(Engine::Fields<LeaderboardUIElement>& f);

    void Setup(const LeaderboardElement& element);
};
} // namespace Vostrel::UI
