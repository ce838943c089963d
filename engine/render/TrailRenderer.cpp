/*
 * Lays timed points behind a moving object and drops them as they age, for the renderer to join
 * into a ribbon. LateUpdate drives it with a single time reading: lay, expire, then test for
 * autodestruction. Points are appended as they are laid, so the oldest is in front and expiry
 * looks only there.
 */
#include "render/TrailRenderer.h"

#include "core/ColorFields.h"
#include "core/Errors.h"
#include "render/RenderBounds.h"
#include "scene/Clock.h"
#include "scene/ComponentRegistry.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace Engine
{
ENGINE_REGISTER_COMPONENT(Engine::TrailRenderer, "TrailRenderer");

void TrailRenderer::Reflect(Fields<TrailRenderer>& f)
{
    f.Base<Renderer>()
        .Field("m_Time", &TrailRenderer::m_Time)
        .Field("m_StartWidth", &TrailRenderer::m_StartWidth)
        .Field("m_EndWidth", &TrailRenderer::m_EndWidth)
        .Field("m_StartColor", &TrailRenderer::m_StartColor)
        .Field("m_EndColor", &TrailRenderer::m_EndColor)
        .Field("m_MinVertexDistance", &TrailRenderer::m_MinVertexDistance)
        .Field("m_Autodestruct", &TrailRenderer::m_Autodestruct)
        .Field("m_Emitting", &TrailRenderer::m_Emitting);
}

float TrailRenderer::Now() const
{
    return static_cast<float>(world().clock().time);
}

void TrailRenderer::OnEnable()
{
    Renderer::OnEnable();
    // The still period starts at enabling, so an object that has laid nothing yet lasts at least
    // m_Time.
    m_StillSince = Now();
}

void TrailRenderer::Clear()
{
    m_Points.clear();
    // With no last point to measure from, the next LateUpdate that emits lays one at once.
    m_HasLaid = false;
}

glm::vec3 TrailRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= positionCount())
        throw IndexError("[render] trail point " + std::to_string(index) + " of " +
                         std::to_string(positionCount()));
    return m_Points[index].position;
}

float TrailRenderer::WidthAt(float a) const
{
    // With the default widths 1 and 0, an age of 0.25 gives 0.75.
    return m_StartWidth + (m_EndWidth - m_StartWidth) * std::clamp(a, 0.0f, 1.0f);
}

Color TrailRenderer::ColorAt(float a) const
{
    return Color::Lerp(m_StartColor, m_EndColor, a);
}

void TrailRenderer::LateUpdate()
{
    float now = Now();
    glm::vec3 here = transform().position();
    // Distance is measured from the last point laid, even once it has faded, so a still object lays nothing.
    if (m_Emitting && (!m_HasLaid || glm::distance(m_LastLaid, here) >= std::max(1e-4f, m_MinVertexDistance)))
    {
        // The 1e-4 floor matters when m_MinVertexDistance is 0: a distance of 0 would pass the
        // test and a still object would lay a point every frame.
        m_Points.push_back({here, now});
        m_LastLaid = here;
        m_HasLaid = true;
        m_StillSince = now;
    }
    while (!m_Points.empty() && now - m_Points.front().time >= m_Time)
        m_Points.pop_front();
    // m_StillSince is when the last point was laid, or when the component was enabled.
    // m_Destroying keeps the request to a single one.
    if (m_Autodestruct && !m_Destroying && m_Points.empty() && now - m_StillSince >= m_Time)
    {
        m_Destroying = true;
        world().Destroy(gameObject());
    }
}

Bounds TrailRenderer::bounds() const
{
    glm::vec3 here = transform().position();
    Bounds b{here, glm::vec3(0.0f)};
    for (const Point& p : m_Points)
        b = RenderBounds::Encapsulate(b, p.position);
    // Half the wider end is added on every axis, since the ribbon may face any way.
    float half = std::max(m_StartWidth, m_EndWidth) * 0.5f;
    b.extents += glm::vec3(half);
    return b;
}
} // namespace Engine
