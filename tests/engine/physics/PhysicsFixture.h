/*
 * Puts the physics world under test through ordinary scene objects: the fixture writes a layer
 * file, starts the base world, and its builders then attach colliders and bodies to objects placed
 * by position and layer name. A test drives time with Steps and reads results back from
 * transforms, bodies or a Recorder. That component logs physics callbacks in arrival order, so
 * tests can count them or inspect the first of a kind.
 */
#pragma once
// A headless world stepped one fixed step (0.02 s) per frame, with the game's
// layer names and a small collision matrix, plus helpers to build bodies.
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Collision.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "scene/Behaviour.h"
#include "scene/Layers.h"
#include "support/WorldFixture.h"

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace Engine::Testing
{
inline const char* kTestLayers = R"({
  "layers": {"0": "Default", "2": "Ignore Raycast", "8": "Players", "9": "Projectiles", "10": "Powerups",
             "11": "DestructibleHazards", "12": "Decorations", "13": "Ground"},
  "collisions": {"ignore": [["Projectiles", "Projectiles"], ["Decorations", "Ground"]]}
})";

// Records what the physics delivers to its object.
class Recorder : public Behaviour
{
public:
    struct Entry
    {
        std::string kind; // "enter", "exit", "collision"
        std::string other;
        glm::vec3 position{0.0f}; // this object's position when it arrived
        int64_t frame = 0;
        Collision collision; // pointers inside are only for identity checks
    };
    // In arrival order; it is not cleared here, so counts run over the component's whole life.
    std::vector<Entry> entries;

    int Count(const std::string& kind) const
    {
        int n = 0;
        for (const Entry& e : entries)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
    // The result points into entries, so a later callback that grows the vector can invalidate it.
    // Look it up again after stepping; nullptr means nothing of that kind has arrived.
    const Entry* First(const std::string& kind) const
    {
        for (const Entry& e : entries)
            if (e.kind == kind)
                return &e;
        return nullptr;
    }
    void OnTriggerEnter(Collider& other) override { Add("enter", other); }
    void OnTriggerExit(Collider& other) override { Add("exit", other); }
    void OnCollisionEnter(const Collision& collision) override
    {
        // Add stores an empty Collision, which is filled in through the returned reference before
        // another push_back could move the entry.
        Entry& e = Add("collision", *collision.collider);
        e.collision = collision;
    }

private:
    Entry& Add(const std::string& kind, Collider& other)
    {
        entries.push_back(
            {kind, other.gameObject().name(), transform().position(), world().clock().frameCount, {}});
        return entries.back();
    }
};

class PhysicsFixture : public WorldFixture
{
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override
    {
        // Written before the base SetUp, so the layer names and ignored pairs are on disk by the
        // time the world starts.
        content().Write("layers.json", kTestLayers);
        WorldFixture::SetUp();
    }

    Physics::PhysicsWorld& physics() { return Physics::PhysicsWorld::Of(world()); }

    // One frame per fixed step.
    void Steps(int n) { world().RunFrames(n, kStep); }

    GameObject& Object(const std::string& name, const glm::vec3& position, const char* layer = "Default")
    {
        GameObject& go = world().CreateGameObject(name);
        go.transform().SetPosition(position);
        go.SetLayer(Layers::NameToLayer(layer));
        return go;
    }
    BoxCollider& AddBox(GameObject& go, const glm::vec3& size, bool trigger = false)
    {
        auto* box = go.AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return *box;
    }
    SphereCollider& AddSphere(GameObject& go, float radius, bool trigger = false)
    {
        auto* sphere = go.AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetIsTrigger(trigger);
        return *sphere;
    }
    Rigidbody& AddBody(GameObject& go, float mass = 1, bool gravity = true, bool kinematic = false)
    {
        auto* body = go.AddComponent<Rigidbody>();
        body->SetMass(mass);
        body->SetUseGravity(gravity);
        body->SetIsKinematic(kinematic);
        return *body;
    }
    // A static slab whose top face is at y = 0.
    GameObject& Ground(const char* layer = "Ground")
    {
        // Size is the full edge length: a height of 1 centred at -0.5 puts the top at -0.5 + 0.5 =
        // 0, so a unit box rests with its centre at y = 0.5.
        GameObject& go = Object("Ground", {0, -0.5f, 0}, layer);
        AddBox(go, {40, 1, 40});
        return go;
    }
};
} // namespace Engine::Testing
