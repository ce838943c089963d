#pragma once
// A ribbon through the recent positions of its object. Points older than m_Time fade
// out; with m_Autodestruct the object destroys itself once its trail has faded and it
// has stood still for m_Time (unparent it first to leave the trail behind).
#include "core/Color.h"
#include "render/Renderer.h"

#include <deque>
#include <glm/vec3.hpp>

namespace Engine
{
class TrailRenderer final : public Renderer
{
public:
    struct Point
    {
        glm::vec3 position;
        float time; // game time when it was laid
    };

    float time() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    bool emitting() const { return m_Emitting; }
    void SetEmitting(bool emitting) { m_Emitting = emitting; }
    bool autodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool on) { m_Autodestruct = on; }
    void Clear();

    const std::deque<Point>& points() const { return m_Points; }
    int positionCount() const { return static_cast<int>(m_Points.size()); }
    glm::vec3 GetPosition(int index) const; // IndexError when out of range
    // Width and colour at a point of the given age fraction (0 new, 1 about to vanish).
    float WidthAt(float ageFraction) const;
    Color ColorAt(float ageFraction) const;
    float Now() const;

    Bounds bounds() const override;

    void OnEnable() override;
    void LateUpdate() override;

    static void Reflect(Fields<TrailRenderer>& f);

    float m_Time = 5.0f;
    float m_StartWidth = 1.0f;
    float m_EndWidth = 0.0f;
    Color m_StartColor = Color::white;
    Color m_EndColor{1.0f, 1.0f, 1.0f, 0.0f};
    float m_MinVertexDistance = 0.1f;
    bool m_Autodestruct = false;
    bool m_Emitting = true;

private:
    std::deque<Point> m_Points;
    glm::vec3 m_LastLaid{0.0f};
    bool m_HasLaid = false;
    float m_StillSince = 0.0f;
    bool m_Destroying = false;
};
} // namespace Engine
