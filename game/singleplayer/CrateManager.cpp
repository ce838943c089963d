/*
 * Spreads prize crates along a closed path and keeps them moving. Each crate stores its progress:
 * the whole part selects a path segment and the fraction a place within it, so one lap runs from 0
 * to the number of points. FixedUpdate converts speed into progress, wraps it, and hands the crate
 * the matching curve point to chase.
 */
#include "singleplayer/CrateManager.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "data/TankDecorationLibrary.h"
#include "match/utilities/MathUtilities.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/World.h"
#include "singleplayer/Crate.h"

#include <cmath>
#include <glm/geometric.hpp>

ENGINE_REGISTER_COMPONENT(Vostrel::SinglePlayer::CrateManager, "CrateManager");

namespace Vostrel::SinglePlayer
{
namespace
{
// Below this speed along the curve a step would leap: a cusp of the path moves at this pace.
constexpr float MIN_CURVE_DERIVATIVE = 1e-3f;
} // namespace

void CrateManager::Start()
{
    // Only the registered singleton spawns crates, so a duplicate manager adds no second ring.
    if (s_Instance() != this)
        return;
    if (!HasPath())
    {
        Engine::Log::Error("[singleplayer] the CrateManager on " + gameObject().name() + " has " +
                           std::to_string(m_CratePath.size()) +
                           " path points; a crate path needs at least two, so no crates fly");
        return;
    }
    ResetCrates();
}

std::vector<Crate*> CrateManager::crates() const
{
    std::vector<Crate*> live;
    // A crate that has been destroyed leaves an empty reference in m_Crates, which is filtered out
    // here and skipped in FixedUpdate.
    for (const auto& crate : m_Crates)
        if (crate)
            live.push_back(crate.Get());
    return live;
}

void CrateManager::ResetCrates()
{
    ClearCrates();
    if (!HasPath())
        return;
    for (int i = 0; i < m_NumCrates; ++i)
        CreateCrate(i);
}

void CrateManager::ClearCrates()
{
    for (auto it = m_Crates.rbegin(); it != m_Crates.rend(); ++it)
        if (*it)
            world().Destroy((*it)->gameObject());
    m_Crates.clear();
}

void CrateManager::CreateCrate(int index)
{
    // The count is checked here because the spacing below divides by it.
    if (!m_CrateTemplate || !HasPath() || m_NumCrates <= 0)
        return;
    auto* library = Data::TankDecorationLibrary::s_Instance();
    if (!library)
    {
        // A range scene opened on its own has no menu scene before it to bring the library.
        Engine::Log::Warning(
            "[singleplayer] no decoration library: the range has no prizes to put in crates");
        return;
    }
    Data::TankDecorationDefinition prize;
    // A failed selection costs just this crate: the exception is logged and ResetCrates carries on
    // with the next index.
    try
    {
        prize = library->SelectRandomLockedDecoration();
    }
    catch (const std::exception& e)
    {
        Engine::Log::Error(std::string("[singleplayer] no crate: no decoration colour is left to win (") +
                           e.what() + ")");
        return;
    }
    float L = static_cast<float>(m_CratePath.size());
    // Spacing is even in progress, not in distance: 6 points and 4 crates give 0, 1.5, 3 and 4.5,
    // so long segments leave wider gaps.
    float progress = static_cast<float>(index) * (L / static_cast<float>(m_NumCrates));
    Engine::GameObject& spawned =
        world().Instantiate(m_CrateTemplate->gameObject(), GetCurvePosition(progress), glm::quat(1, 0, 0, 0));
    Crate* crate = spawned.GetComponent<Crate>();
    crate->SetMovementProgress(progress);
    crate->SetupCrate(prize);
    m_Crates.emplace_back(crate);
}

void CrateManager::FixedUpdate()
{
    if (!HasPath())
        return;
    float dt = Engine::Time::fixedDeltaTime();
    for (const auto& crate : m_Crates)
    {
        if (!crate)
            continue;
        // The derivative's length is the distance covered per unit of progress. At speed 2, a step
        // of 0.02 s and a length of 4, the crate advances 0.04 / 4 = 0.01. The lower bound avoids
        // a division by zero where the curve stands still.
        float length = glm::length(GetCurveDerivative(crate->movementProgress()));
        float progress =
            crate->movementProgress() + m_CrateSpeed * dt / std::max(length, MIN_CURVE_DERIVATIVE);
        crate->SetMovementProgress(WrapProgress(progress));
        crate->MoveTo(GetCurvePosition(crate->movementProgress()));
    }
}

float CrateManager::WrapProgress(float progress) const
{
    float L = static_cast<float>(m_CratePath.size());
    if (L <= 0)
        return 0;
    // fmod keeps the sign of its input, so negative progress needs one more lap: with 6 points,
    // -0.5 becomes 5.5.
    float wrapped = std::fmod(progress, L);
    if (wrapped < 0)
        wrapped += L;
    // fmod of a value a hair below L can round up to L itself.
    return wrapped >= L ? 0.0f : wrapped;
}

void CrateManager::SplitProgress(float progress, int& index, float& t) const
{
    int L = static_cast<int>(m_CratePath.size());
    float wrapped = WrapProgress(progress);
    // Progress 4.25 gives index 4 and t 0.25. The clamp keeps the index on an existing point.
    index = std::min(static_cast<int>(std::floor(wrapped)), L - 1);
    t = wrapped - static_cast<float>(index);
}

glm::vec3 CrateManager::GetCurvePosition(float progress) const
{
    if (!HasPath())
        return transform().position();
    int index;
    float t;
    SplitProgress(progress, index, t);
    return GetCurvePosition(index, t);
}

glm::vec3 CrateManager::GetCurveDerivative(float progress) const
{
    if (!HasPath())
        return glm::vec3(0.0f);
    int index;
    float t;
    SplitProgress(progress, index, t);
    return GetCurveDerivative(index, t);
}

glm::vec3 CrateManager::GetCurvePosition(int index, float t) const
{
    glm::vec3 p0, p1, p2, p3;
    GetCatmullPositions(index, p0, p1, p2, p3);
    return Utilities::MathUtilities::CatmullRom(p0, p1, p2, p3, t);
}

glm::vec3 CrateManager::GetCurveDerivative(int index, float t) const
{
    glm::vec3 p0, p1, p2, p3;
    GetCatmullPositions(index, p0, p1, p2, p3);
    return Utilities::MathUtilities::CatmullRomDerivative(p0, p1, p2, p3, t);
}

// Supplies the four control points for the segment from current to target; the outer two shape the
// curve at its ends. The path must not be empty, because indices are taken modulo its size.
void CrateManager::GetCatmullPositions(int index, glm::vec3& previous, glm::vec3& current, glm::vec3& target,
                                       glm::vec3& next) const
{
    int L = static_cast<int>(m_CratePath.size());
    auto point = [&](int i)
    {
        // The remainder of a negative number is negative in C++, hence the added L: with 4 points,
        // -1 becomes 3. An empty entry falls back to the manager's own position.
        const auto& p = m_CratePath[static_cast<size_t>(((i % L) + L) % L)];
        return p ? p->position() : transform().position();
    };
    // The indices wrap to close the loop: segment 3 of 4 points uses points 2, 3, 0 and 1.
    previous = point(index - 1);
    current = point(index);
    target = point(index + 1);
    next = point(index + 2);
}
} // namespace Vostrel::SinglePlayer
