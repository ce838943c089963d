/*
 * Keeps a tree of local poses and works out world poses from it on demand. World setters convert
 * their input into the parent's space and store only local values, while world getters combine
 * those values up the parent chain. Writes to a local pose end in Touch, which bumps revisions
 * through the subtree so that localToWorldMatrix knows when its cached matrix is stale. SetParent
 * joins both halves: it relinks the tree, restores the pose if asked, and then tells the world
 * about a changed active state.
 */
#include "scene/Transform.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "core/Maths.h"
#include "scene/GameObject.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace Engine
{

Transform& Transform::root()
{
    Transform* t = this;
    while (t->m_Parent)
        t = t->m_Parent;
    return *t;
}

Transform& Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount())
        throw IndexError("[scene] child index " + std::to_string(index) + " is outside 0.." +
                         std::to_string(childCount() - 1) + " of '" + gameObject().name() + "'");
    return *m_Children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const
{
    // A root reports 0, the same as a first child, so the result alone does not tell them apart.
    if (!m_Parent)
        return 0;
    auto& siblings = m_Parent->m_Children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!m_Parent)
        return;
    auto& siblings = m_Parent->m_Children;
    // The index counts positions after this child is taken out: with A B C D, moving A to 2 gives
    // B C A D. Clamping to the shortened list also lets SetAsLastSibling pass the old size.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling()
{
    if (m_Parent)
        SetSiblingIndex(static_cast<int>(m_Parent->m_Children.size()));
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == &other)
            return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* current = this;
    while (!path.empty())
    {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "/A//B" finds the same as "A/B", and an empty path
        // returns this transform.
        if (segment.empty() || segment == ".")
            continue;
        const Transform* next = nullptr;
        // Among children of the same name the first in sibling order wins, with no backtracking if
        // the rest of the path fails below it.
        for (Transform* child : current->m_Children)
            if (child->gameObject().name() == segment)
            {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

std::string Transform::Path() const
{
    std::string path = gameObject().name();
    for (const Transform* t = m_Parent; t; t = t->m_Parent)
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Children are bumped too because their cached matrices contain this one. Call it after the local
// fields or the parent link change.
void Transform::Touch()
{
    ++m_Revision;
    for (Transform* child : m_Children)
        child->Touch();
}

// Unlinks both directions but leaves revisions and the local pose alone; SetParent deals with
// those afterwards.
void Transform::DetachFromParent()
{
    if (!m_Parent)
        return;
    auto& siblings = m_Parent->m_Children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_Parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == m_Parent)
        return;
    // IsChildOf is true for the transform itself, so this also refuses self-parenting. A cycle
    // would keep root() and Path() looping forever.
    if (parent && parent->IsChildOf(*this))
    {
        Log::Error("[scene] cannot parent '" + gameObject().name() + "' under its own child '" +
                   parent->gameObject().name() + "'");
        return;
    }
    if (parent && &parent->gameObject().world() != &gameObject().world())
    {
        Log::Error("[scene] cannot parent '" + gameObject().name() + "' under an object of another world");
        return;
    }
    GameObject& go = gameObject();
    // Read all of this before relinking: the world pose is derived through m_Parent, so afterwards
    // it would describe the new place.
    bool wasActive = go.activeInHierarchy();
    SceneSlot slot = go.sceneSlot();
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();

    DetachFromParent();
    if (parent)
    {
        m_Parent = parent;
        parent->m_Children.push_back(this);
    }
    else
        go.m_Slot = slot;

    if (worldPositionStays)
    {
        SetPositionAndRotation(worldPos, worldRot);
        glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // Undoes the product in lossyScale per axis: world scale 6 under parent scale 2 stores 3.
        // A zero parent axis cannot be divided out, so the world value is stored as it is.
        for (int i = 0; i < 3; ++i)
            m_LocalScale[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
    }

    // Needed even when the local pose is kept, since the same local values now give another world
    // matrix. It also covers the scale written directly above.
    Touch();
    go.RefreshDoomed();
    bool isActive = go.activeInHierarchy();
    if (isActive != wasActive && !go.isTemplate())
    {
        if (isActive)
            go.world().Activate(go);
        else
            go.world().Deactivate(go);
    }
}

glm::vec3 Transform::position() const
{
    return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

glm::quat Transform::rotation() const
{
    return m_Parent ? m_Parent->rotation() * m_LocalRotation : m_LocalRotation;
}

// Multiplies per axis and ignores rotation between levels. Under a parent scaled (2, 1, 1), a
// unit-scale child turned 90 degrees about z still reports (2, 1, 1), though the matrix stretches
// its own y axis.
glm::vec3 Transform::lossyScale() const
{
    return m_Parent ? m_Parent->lossyScale() * m_LocalScale : m_LocalScale;
}

void Transform::SetPosition(const glm::vec3& p)
{
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const glm::quat& q)
{
    // World rotation is parent * local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up over repeated turns.
    m_LocalRotation = glm::normalize(m_Parent ? glm::inverse(m_Parent->rotation()) * q : q);
    Touch();
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q)
{
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::eulerAngles() const
{
    return Mathf::EulerAngles(rotation());
}
glm::vec3 Transform::localEulerAngles() const
{
    return Mathf::EulerAngles(m_LocalRotation);
}
void Transform::SetEulerAngles(const glm::vec3& degrees)
{
    SetRotation(Mathf::Euler(degrees));
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    m_LocalRotation = Mathf::Euler(degrees);
    Touch();
}

glm::vec3 Transform::forward() const
{
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const
{
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const
{
    return rotation() * glm::vec3(0, 1, 0);
}
void Transform::SetForward(const glm::vec3& direction)
{
    SetRotation(Mathf::LookRotation(direction, glm::vec3(0, 1, 0)));
}

glm::mat4 Transform::localToWorldMatrix() const
{
    // The two revisions start out different, so the first call always computes. The recursion
    // below stops at the nearest ancestor whose matrix is still current.
    if (m_WorldRevision == m_Revision)
        return m_World;
    // Applied right to left: scale, rotate, translate. With scale 2, 90 degrees about y and
    // position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                      glm::scale(glm::mat4(1.0f), m_LocalScale);
    m_World = m_Parent ? m_Parent->localToWorldMatrix() * local : local;
    m_WorldRevision = m_Revision;
    return m_World;
}

glm::mat4 Transform::worldToLocalMatrix() const
{
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const
{
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const
{
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const
{
    return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const
{
    return glm::inverse(rotation()) * d;
}
glm::vec3 Transform::TransformVector(const glm::vec3& v) const
{
    // The zero w drops the translation, whereas TransformPoint uses 1 to keep it.
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

void Transform::Translate(const glm::vec3& delta, bool inWorldSpace)
{
    // A local delta is turned but not scaled, so its length is in world units whatever the
    // object's scale.
    SetPosition(position() + (inWorldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool inWorldSpace)
{
    glm::quat r = Mathf::Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own; the
    // latter needs no parent.
    if (inWorldSpace)
        SetRotation(r * rotation());
    else
    {
        m_LocalRotation = glm::normalize(m_LocalRotation * r);
        Touch();
    }
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees)
{
    // The axis may have any length except zero, which cannot be normalized.
    glm::quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Swings the offset from the point: around the origin, 90 degrees about y takes (1, 0, 0) to
    // (0, 0, -1). The rotation below then turns the object by the same amount.
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp)
{
    SetRotation(Mathf::LookRotation(worldPoint - position(), worldUp));
}
} // namespace Engine
