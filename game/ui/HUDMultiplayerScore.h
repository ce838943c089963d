#pragma once
// The mode's score panel on the HUD: one slot (icon and score) per team or player.
#include "core/Color.h"
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"
#include "scene/RefFields.h"

#include <vector>

namespace Engine
{
class GameObject;
namespace UI
{
class Image;
class Text;
} // namespace UI
} // namespace Engine

namespace Vostrel::UI
{
class HUDMultiplayerScore : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::UI::Text> m_TargetValue;
    std::vector<Engine::Ref<Engine::GameObject>> m_ScoreParent;
    std::vector<Engine::Ref<Engine::UI::Image>> m_TeamIcons;
    std::vector<Engine::Ref<Engine::UI::Text>> m_TeamScores;

    static void Reflect(Engine::Fields<HUDMultiplayerScore>& f);

    // Shows the first entries that every array holds; the other slots stay hidden.
    void UpdateScoreDisplay(const std::vector<Engine::Color>& colours, const std::vector<int>& scores);

protected:
    void Start() override;
};
} // namespace Vostrel::UI
