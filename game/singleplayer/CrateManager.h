#pragma once
// Keeps the shooting range's ring of prize crates flying at a constant speed along a closed
// Catmull-Rom path through the authored control points.
#include "core/Fields.h"
#include "match/utilities/Singleton.h"
#include "scene/RefFields.h"
#include "scene/Transform.h"

#include <glm/vec3.hpp>
#include <vector>

namespace Vostrel::SinglePlayer
{
class Crate;

class CrateManager : public Utilities::Singleton<CrateManager>
{
public:
    Engine::Ref<Crate> m_CrateTemplate;
    std::vector<Engine::Ref<Engine::Transform>> m_CratePath; // control points, in order
    int m_NumCrates = 4;
    float m_CrateSpeed = 2; // units per second along the curve

    static void Reflect(Engine::Fields<CrateManager>& f)
    {
        f.Field("m_CrateTemplate", &CrateManager::m_CrateTemplate)
            .Field("m_CratePath", &CrateManager::m_CratePath)
            .Field("m_NumCrates", &CrateManager::m_NumCrates)
            .Field("m_CrateSpeed", &CrateManager::m_CrateSpeed);
    }

    float crateSpeed() const { return m_CrateSpeed; }
    void SetCrateSpeed(float speed) { m_CrateSpeed = speed; }
    std::vector<Crate*> crates() const;

    void ClearCrates();
    void ResetCrates();
    void CreateCrate(int index);

    glm::vec3 GetCurvePosition(float progress) const;
    glm::vec3 GetCurveDerivative(float progress) const;
    glm::vec3 GetCurvePosition(int index, float t) const;
    glm::vec3 GetCurveDerivative(int index, float t) const;
    void GetCatmullPositions(int index, glm::vec3& previous, glm::vec3& current, glm::vec3& target,
                             glm::vec3& next) const;
    // progress wrapped into [0, number of path points).
    float WrapProgress(float progress) const;

    void FixedUpdate() override;

protected:
    void Start() override;

private:
    bool HasPath() const { return m_CratePath.size() >= 2; }
    void SplitProgress(float progress, int& index, float& t) const;

    std::vector<Engine::Ref<Crate>> m_Crates;
};
} // namespace Vostrel::SinglePlayer
