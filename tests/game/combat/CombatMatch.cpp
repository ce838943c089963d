/*
 * Runs a host match for combat tests by stepping its frames and feeding tanks the movement, aim
 * and trigger state that input would give. StartMatch has to come first: the other helpers go
 * through the host it creates.
 */
#include "CombatMatch.h"

#include "core/Maths.h"
#include "match/rules/FreeForAll.h"
#include "scene/Clock.h"
#include "scene/World.h"

namespace VostrelTest
{
void CombatMatch::StartMatch(const std::vector<std::string>& names, int killLimit)
{
    m_Host = std::make_unique<HostMatch>();
    m_Host->StartLobby(names, "ffa");
    // The unchecked cast relies on "ffa" having been passed to StartLobby.
    static_cast<Vostrel::Rules::FreeForAll&>(m_Host->modeTemplate()).m_KillLimit = killLimit;
    m_Host->StartMatch("Dunes");
    ASSERT_TRUE(m_Host->RunUntil([&] { return m_Host->Match().state() == Vostrel::GameState::Playing; }));

    auto& field = m_Host->world().CreateGameObject("TestField");
    field.SetLayer(Engine::Layers::NameToLayer("Ground"));
    // Half a unit down puts the top of the 1-high box level with kField; it reaches 40 units each
    // way.
    field.transform().SetPosition(kField + glm::vec3(0, -0.5f, 0));
    field.AddComponent<Engine::BoxCollider>()->SetSize({80, 1, 80});
}

void CombatMatch::Place(TankManager& tank, const glm::vec3& offset, float heading)
{
    Engine::Rigidbody* body = tank.movement()->rigidbody();
    body->SetPosition(kField + offset);
    body->SetRotation(Engine::Mathf::AngleAxis(heading, Engine::Mathf::Up));
    // A few physics steps, so the jump is not taken for a step travelled.
    m_Host->RunFrames(4);
}

void CombatMatch::Steer(TankManager& tank, glm::vec2 direction, float seconds)
{
    // Rounds up to whole frames, and zero seconds runs none. The direction is asked for again
    // before each frame.
    for (float t = 0; t < seconds; t += HostMatch::kFrame)
    {
        tank.movement()->SetDesiredMovementDirection(direction);
        m_Host->RunFrames(1);
    }
}

void CombatMatch::SteerSteps(TankManager& tank, glm::vec2 direction, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        tank.movement()->SetDesiredMovementDirection(direction);
        m_Host->world().Step(Engine::Time::fixedDeltaTime());
    }
}

void CombatMatch::FireAt(TankManager& tank, const glm::vec3& target, float hold)
{
    Vostrel::TankControllers::TankShooting& gun = *tank.shooting();
    gun.SetDesiredFirePosition(target);
    gun.SetFireIsHeld(true);
    m_Host->RunFor(hold);
    gun.SetFireIsHeld(false);
    // The release gets a frame of its own, so the gun can act on it before the caller looks.
    m_Host->RunFrames(1);
}

std::vector<Vostrel::Shells::Shell*> CombatMatch::Shells()
{
    return m_Host->world().FindObjectsOfType<Vostrel::Shells::Shell>();
}
} // namespace VostrelTest
