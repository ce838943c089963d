// One camera's drawing, pass by pass: target and clear, the visible items, opaque meshes front to
// back, outlines, transparent meshes back to front, particles, trails.
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/Texture.h"
#include "render/TrailRenderer.h"
#include "render/backend/GlPassState.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <epoxy/gl.h>
#include <glm/gtc/quaternion.hpp>

namespace Engine::Render
{
using namespace GlDetail;

namespace
{
// The six clip planes of a view-projection (GL clip space), as (normal, distance).
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m)
{
    // glm stores columns first, so m[column][row] gathers the rows. A point is inside where -w <=
    // x <= w, which makes row3 + row0 and row3 - row0 non-negative; y and z follow alike. The
    // planes are not normalised, which is enough for the sign test in Outside.
    glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]), row1(m[0][1], m[1][1], m[2][1], m[3][1]),
        row2(m[0][2], m[1][2], m[2][2], m[3][2]), row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
}

bool Outside(const std::array<glm::vec4, 6>& planes, const Bounds& b)
{
    for (const glm::vec4& p : planes)
    {
        glm::vec3 n(p);
        // The box's half-size along the plane normal. With normal (1,0,0), distance 5 and centre x
        // -7, extent 1 gives -1 (outside) and extent 3 gives 1 (kept). A box near a frustum corner
        // may be kept though unseen, which only costs a draw.
        float reach = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + reach < 0)
            return true;
    }
    return false;
}

void PushVertex(std::vector<float>& out, const glm::vec3& p, float u, float v, const Color& c)
{
    // Nine floats a vertex: position, texture coordinates, colour. The vertex layout used by
    // DrawSprites has to match this order.
    out.insert(out.end(), {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
}

bool IsUnlit(const Material* m)
{
    // A missing material counts as lit.
    return m && (m->shader() == "Unlit" || m->shader() == "Particle");
}

bool IsFlat(const Mesh& mesh)
{
    // These are the mesh's local bounds, so scaling an object flat does not make it count as flat
    // here.
    const glm::vec3& e = mesh.bounds().extents;
    return e.x < 1e-5f || e.y < 1e-5f || e.z < 1e-5f;
}
} // namespace

void GlRenderer::DrawCamera(RenderSystem& system, Camera& camera, const LightSetup& light, bool withPlane)
{
    CameraView view;
    // Without a usable target nothing is drawn and the GL state below is left alone.
    if (!BeginCamera(camera, view))
        return;
    CollectItems(system, view);
    glEnable(GL_DEPTH_TEST);
    // Each material of a mesh redraws the same triangles at the same depth; GL_LESS would reject
    // those after the first.
    glDepthFunc(GL_LEQUAL);
    OpaquePass(view, light);
    OutlinePass(view);
    TransparentPass(view, light);
    // TransparentPass returns early when it has no items, leaving culling on, so it is turned off
    // here for the sprites.
    glDisable(GL_CULL_FACE);
    SpritePasses(system, view, withPlane);
    glDisable(GL_BLEND);
    // Scissoring would also cut down later clears and blits, so it ends before the target is
    // resolved.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    if (view.target)
        ResolveTarget(*view.target);
}

// Particles and trails: camera-facing quads, drawn without writing depth. Camera-plane
// widgets sit among them at their plane's depth: confetti in front of a result screen shows.
void GlRenderer::SpritePasses(RenderSystem& system, const CameraView& view, bool withPlane)
{
    const RenderSystem::CameraPlaneLayer& plane = system.cameraPlaneLayer;
    std::optional<float> distance;
    // The plane is asked for its distance only when both callbacks are set; no value leads to the
    // plain path below.
    if (withPlane && plane.distance && plane.draw)
        distance = plane.distance();
    // Run again after the widgets have drawn, because their callback may leave another program and
    // depth mask behind.
    auto useSprites = [&]
    {
        m_Sprite.Use();
        m_Sprite.Set("uViewProjection", view.viewProjection);
        m_Sprite.Set("uMainTex", 0);
        glDepthMask(GL_FALSE);
    };
    useSprites();
    if (!distance)
    {
        ParticlePass(system, view);
        TrailPass(view);
        glDepthMask(GL_TRUE);
        return;
    }
    // Drawn from far to near: particles at or beyond the plane, all trails, the widgets, then the
    // nearer particles. With the plane at 5, a particle at depth 5 goes here and one at 4.9 in the
    // last pass, so none is drawn twice.
    ParticlePass(system, view, *distance);
    TrailPass(view);
    glDepthMask(GL_TRUE);
    // Scene geometry in front of the plane must not hide the widgets.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    // A scene 960 pixels wide in a 1920 pixel window gives 0.5; max keeps a zero frame width from
    // dividing by zero.
    plane.draw(static_cast<float>(SceneSize().x) / static_cast<float>(std::max(m_FrameSize.x, 1)));
    glEnable(GL_DEPTH_TEST);
    useSprites();
    ParticlePass(system, view, -1e30f, *distance);
    glDepthMask(GL_TRUE);
}

bool GlRenderer::BeginCamera(Camera& camera, CameraView& view)
{
    view.camera = &camera;
    view.target = camera.targetTexture().get();
    glm::vec4 rect = camera.pixelRect();
    // Taken before the rectangle is scaled, so it stays in window pixels. At render scale 0.5 a
    // 1920 wide camera has a 960 wide viewport but still 1920 here, and OutlinePass passes this
    // size to its shader.
    view.screenRect = {rect.z, rect.w};
    if (view.target)
    {
        if (!PrepareTarget(*view.target))
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, view.target->gpu().drawFramebuffer);
    }
    else
    {
        // The window's cameras draw at the render scale.
        glBindFramebuffer(GL_FRAMEBUFFER, SceneFramebuffer());
        glm::vec2 scale = glm::vec2(SceneSize()) / glm::vec2(glm::max(m_FrameSize, glm::ivec2(1)));
        // One factor pair scales the position and the other the size, so cameras sharing the
        // window keep their places.
        rect *= glm::vec4(scale, scale);
    }
    view.rect = rect;
    glViewport(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.z),
               static_cast<int>(rect.w));
    glScissor(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.z),
              static_cast<int>(rect.w));
    // glClear ignores the viewport but obeys the scissor box, so a camera covering part of the
    // window clears only that part.
    glEnable(GL_SCISSOR_TEST);
    // A depth clear does nothing while depth writes are masked, so they must be on before the
    // switch below.
    glDepthMask(GL_TRUE);
    Color bg = camera.backgroundColor();
    switch (camera.clearFlags())
    {
    // No sky is drawn here; both flags clear to the background colour.
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    // Colour is kept, so this camera draws over what is already there without being hidden by its
    // depth.
    case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }
    view.viewProjection = camera.viewProjectionMatrix();
    view.eye = camera.transform().position();
    view.mask = camera.cullingMask();
    view.frustum = FrustumPlanes(view.viewProjection);
    return true;
}

void GlRenderer::CollectItems(RenderSystem& system, CameraView& view)
{
    for (Renderer* r : system.renderers())
    {
        if (!r->isActiveAndEnabled() || !InMask(view.mask, r->gameObject().layer()))
            continue;
        if (auto* trail = dynamic_cast<TrailRenderer*>(r))
        {
            // Trails skip the frustum test and the material lists; TrailPass draws them.
            view.trails.push_back(trail);
            continue;
        }
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr)
            continue;
        auto mesh = mr->mesh();
        if (!mesh || Outside(view.frustum,
                             RenderBounds::Transformed(mesh->bounds(), mr->transform().localToWorldMatrix())))
            continue;
        // Draw items hold raw mesh pointers, and this handle keeps the mesh alive while the view
        // uses them.
        view.keep.push_back(mesh);
        // Measured to the object's origin, not its surface, so a large mesh sorts by its pivot.
        float distance = glm::distance(view.eye, mr->transform().position());
        std::vector<Material*> materials = mr->sharedMaterials();
        // A null entry still yields one opaque item, which DrawLit draws in white.
        if (materials.empty())
            materials.push_back(nullptr);
        // Each item draws the whole mesh, so a mesh with two plain materials is drawn twice.
        for (const Material* m : materials)
        {
            DrawItem item{mr, mesh.get(), m, distance, Color::black, 0.0f};
            // A material with this shader adds an outline and no surface; at width 0 it adds
            // nothing.
            if (m && m->shader() == "Outline")
            {
                item.outlineColor = m->color();
                item.outlineWidth = m->outlineWidth();
                if (item.outlineWidth > 0)
                    view.outlines.push_back(item);
                continue;
            }
            // Any other material with an outline width yields two items, the outline here and the
            // surface below.
            if (m && m->outlineWidth() > 0)
            {
                DrawItem o = item;
                o.outlineColor =
                    m->HasProperty("_OutlineColor") ? m->GetColor("_OutlineColor") : Color::black;
                o.outlineWidth = m->outlineWidth();
                view.outlines.push_back(o);
            }
            (m && m->blend() != BlendMode::Opaque ? view.transparent : view.opaque).push_back(item);
        }
    }
    // Nearest first: what is hidden behind fails the depth test before its pixels are shaded.
    std::stable_sort(view.opaque.begin(), view.opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    // Farthest first, since blending needs what lies behind to be there already. Being stable, the
    // sort keeps a mesh's own materials, which share one distance, in list order.
    std::stable_sort(view.transparent.begin(), view.transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

GlProgram& GlRenderer::UseLit(CameraView& view, const LightSetup& light, const DrawItem& item)
{
    Shaders::LitFeatures features;
    features.unlit = IsUnlit(item.material);
    features.textured = item.material && item.material->mainTexture();
    // Unlit items drop shadows and local lights, so they need no variants for those.
    features.shadow = !features.unlit && light.shadow && item.renderer->receiveShadows();
    features.localLights = features.unlit ? 0 : light.localCount;
    const int variant = LitVariant(features);
    GlProgram& p = LitProgram(features);
    p.Use();
    // Uniforms stay with their program, so values common to the view are set once per variant.
    // Variant 3 uses bit 8 of litPrepared; the variant number must stay below the bit width of
    // that mask.
    if (view.litPrepared & (1u << variant))
        return p;
    view.litPrepared |= 1u << variant;
    p.Set("uViewProjection", view.viewProjection);
    p.Set("uLightViewProjection", light.lightViewProjection);
    p.Set("uAmbient", light.ambient);
    p.Set("uLightDirection", light.direction);
    p.Set("uLightColor", light.color);
    p.Set("uShadowStrength", light.shadowStrength);
    // The size of one shadow map texel in texture coordinates, 1/1024 for a map 1024 wide.
    p.Set("uShadowTexel", glm::vec2(1.0f / m_ShadowSize));
    if (light.localCount > 0)
    {
        glUniform3fv(p.Location("uLocalPosition"), light.localCount, &light.localPosition[0].x);
        glUniform3fv(p.Location("uLocalColor"), light.localCount, &light.localColor[0].x);
        glUniform1fv(p.Location("uLocalRange"), light.localCount, light.localRange);
        glUniform3fv(p.Location("uLocalDirection"), light.localCount, &light.localDirection[0].x);
        glUniform1fv(p.Location("uLocalCosOuter"), light.localCount, light.localCosOuter);
    }
    // These unit numbers must match the bindings: OpaquePass puts the shadow map on unit 1 and
    // leaves unit 0 active for the main texture.
    p.Set("uMainTex", 0);
    p.Set("uShadowMap", 1);
    return p;
}

void GlRenderer::DrawLit(CameraView& view, const LightSetup& light, const DrawItem& item)
{
    GlProgram& p = UseLit(view, light, item);
    glm::mat4 model = item.renderer->transform().localToWorldMatrix();
    p.Set("uModel", model);
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale: scaling
    // x by 2 scales a normal's x by 0.5.
    p.Set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
    const Material* m = item.material;
    p.Set("uColor", m ? Vec(m->color()) : glm::vec4(1.0f));
    glBindTexture(GL_TEXTURE_2D, TextureFor(m ? m->mainTexture().get() : nullptr));
    BindMesh(*item.mesh);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.mesh->indices().size()), GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::OpaquePass(CameraView& view, const LightSetup& light)
{
    // The shadow map stays bound for TransparentPass too, so this set-up is needed even when there
    // are no opaque items. Unit 0 is made active again because DrawLit binds its texture to the
    // active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_ShadowMap);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const DrawItem& item : view.opaque)
    {
        // Flat primitives are seen from both sides.
        bool flat = IsFlat(*item.mesh);
        if (flat)
            glDisable(GL_CULL_FACE);
        DrawLit(view, light, item);
        // Culling comes back on for the next item and for the outlines, which depend on it.
        if (flat)
            glEnable(GL_CULL_FACE);
    }
}

void GlRenderer::OutlinePass(const CameraView& view)
{
    if (view.outlines.empty())
        return;
    m_Outline.Use();
    m_Outline.Set("uViewProjection", view.viewProjection);
    m_Outline.Set("uViewportSize", view.screenRect);
    // Only faces turned away from the camera are drawn, so the outline's near side does not cover
    // the object.
    glCullFace(GL_FRONT);
    for (const DrawItem& item : view.outlines)
    {
        glm::mat4 model = item.renderer->transform().localToWorldMatrix();
        m_Outline.Set("uModel", model);
        m_Outline.Set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(model))));
        m_Outline.Set("uWidth", item.outlineWidth);
        m_Outline.Set("uColor", Vec(item.outlineColor));
        // An outline with alpha 1 is drawn opaque; anything below blends.
        SetBlend(item.outlineColor.a < 1.0f ? BlendMode::Alpha : BlendMode::Opaque);
        BindMesh(*item.mesh);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.mesh->indices().size()), GL_UNSIGNED_INT,
                       nullptr);
    }
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
}

void GlRenderer::TransparentPass(CameraView& view, const LightSetup& light)
{
    if (view.transparent.empty())
        return;
    // Surfaces are still tested against opaque depth but write none, so one transparent surface
    // cannot reject another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (const DrawItem& item : view.transparent)
    {
        // The material is non-null here, as CollectItems sends items without one to the opaque
        // list.
        SetBlend(item.material->blend());
        DrawLit(view, light, item);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::ParticlePass(RenderSystem& system, const CameraView& view, float nearest, float farthest)
{
    const glm::quat camRotation = view.camera->transform().rotation();
    const glm::vec3 right = camRotation * glm::vec3(1, 0, 0), up = camRotation * glm::vec3(0, 1, 0);
    // Depth is measured along the camera's +Z axis rather than as straight distance, to compare
    // with the widget plane.
    const glm::vec3 forward = camRotation * glm::vec3(0, 0, 1);
    for (ParticleSystem* ps : system.particleSystems())
    {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0 ||
            !InMask(view.mask, ps->gameObject().layer()))
            continue;
        const Material* m = ps->material();
        std::vector<const Particle*> order;
        order.reserve(ps->particles().size());
        for (const Particle& p : ps->particles())
        {
            const float depth = glm::dot(ps->ToWorld(p.position) - view.eye, forward);
            // The near limit is included and the far one is not, so passes that share a limit
            // split the particles without overlap.
            if (depth >= nearest && depth < farthest)
                order.push_back(&p);
        }
        const bool additive = m && m->blend() == BlendMode::Additive;
        // Adding colours gives the same sum in any order, so only other blends are sorted,
        // farthest first. Sorting is within one system; the systems themselves keep their list
        // order.
        if (!additive)
            std::sort(order.begin(), order.end(),
                      [&](const Particle* a, const Particle* b)
                      {
                          return glm::dot(ps->ToWorld(a->position) - view.eye, forward) >
                                 glm::dot(ps->ToWorld(b->position) - view.eye, forward);
                      });
        m_SpriteScratch.clear();
        for (const Particle* p : order)
        {
            glm::vec3 c = ps->ToWorld(p->position);
            float h = p->size * 0.5f;
            // Corners run from lower left round to upper left: a, b, d, e. Size 2 puts them 1 unit
            // from the centre along right and up, and the quad is split into triangles a-b-d and
            // a-d-e.
            glm::vec3 a = c - right * h - up * h, b = c + right * h - up * h, d = c + right * h + up * h,
                      e = c - right * h + up * h;
            PushVertex(m_SpriteScratch, a, 0, 0, p->color);
            PushVertex(m_SpriteScratch, b, 1, 0, p->color);
            PushVertex(m_SpriteScratch, d, 1, 1, p->color);
            PushVertex(m_SpriteScratch, a, 0, 0, p->color);
            PushVertex(m_SpriteScratch, d, 1, 1, p->color);
            PushVertex(m_SpriteScratch, e, 0, 1, p->color);
        }
        DrawSprites(m_SpriteScratch, m, !(m && m->mainTexture()));
    }
}

void GlRenderer::TrailPass(const CameraView& view)
{
    for (TrailRenderer* trail : view.trails)
    {
        std::vector<glm::vec3> points;
        std::vector<float> ages;
        float now = trail->Now();
        for (const auto& p : trail->points())
        {
            points.push_back(p.position);
            // With a lifetime of 5, a point laid 2 seconds ago has age 0.4. A lifetime of 0 or
            // less gives 1 instead of dividing by it.
            ages.push_back(trail->time() > 0 ? (now - p.time) / trail->time() : 1.0f);
        }
        glm::vec3 head = trail->transform().position();
        // The object's present position closes the gap since the last laid point. It is left out
        // when the two nearly coincide, which would add a segment without length.
        if (points.empty() || glm::distance(points.back(), head) > 1e-4f)
        {
            points.push_back(head);
            ages.push_back(0.0f);
        }
        if (points.size() < 2)
            continue;
        m_SpriteScratch.clear();
        std::vector<glm::vec3> sides(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Inner points use the direction between their two neighbours; the ends, whose index
            // is clamped, use their single segment.
            glm::vec3 tangent = points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0];
            glm::vec3 side = glm::cross(tangent, view.eye - points[i]);
            float len = glm::length(side);
            // When the trail runs straight at the eye the cross product is near zero, so the
            // ribbon narrows to nothing there instead of dividing by that length.
            sides[i] = len > 1e-6f ? side / len * (trail->WidthAt(ages[i]) * 0.5f) : glm::vec3(0.0f);
        }
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            // The texture runs by point index, not by length: five points give 0, 0.25, 0.5, 0.75
            // and 1, however far apart they lie.
            float u0 = static_cast<float>(i) / (points.size() - 1),
                  u1 = static_cast<float>(i + 1) / (points.size() - 1);
            Color c0 = trail->ColorAt(ages[i]), c1 = trail->ColorAt(ages[i + 1]);
            // Neighbouring segments use the same side offset at their common point, so the ribbon
            // has no gaps at bends.
            PushVertex(m_SpriteScratch, points[i] - sides[i], u0, 0, c0);
            PushVertex(m_SpriteScratch, points[i] + sides[i], u0, 1, c0);
            PushVertex(m_SpriteScratch, points[i + 1] + sides[i + 1], u1, 1, c1);
            PushVertex(m_SpriteScratch, points[i] - sides[i], u0, 0, c0);
            PushVertex(m_SpriteScratch, points[i + 1] + sides[i + 1], u1, 1, c1);
            PushVertex(m_SpriteScratch, points[i + 1] - sides[i + 1], u1, 0, c1);
        }
        DrawSprites(m_SpriteScratch, trail->sharedMaterial(), false);
    }
}
} // namespace Engine::Render
