#pragma once
// A list of leaderboard rows spawned from a row template, rebuilt on every Setup.
#include "core/Fields.h"
#include "scene/Behaviour.h"
#include "scene/Ref.h"

#include <vector>

namespace Vostrel::UI
{
struct LeaderboardElement;
class LeaderboardUIElement;

class LeaderboardUI : public Engine::Behaviour
{
public:
    Engine::Ref<LeaderboardUIElement> m_UiElementTemplate;

    static void Reflect(Engine::Fields<LeaderboardUI>& f);

    void Setup(const std::vector<LeaderboardElement>& elements);
    void ClearUiElements();
    const std::vector<Engine::Ref<LeaderboardUIElement>>& rows() const { return m_UiElementInstances; }

private:
    std::vector<Engine::Ref<LeaderboardUIElement>> m_UiElementInstances;
};
} // namespace Vostrel::UI
