/*
 * Gives each test its own scene, fills it with collider objects and reads back what the physics
 * reported. The builders stack: Object places a bare object, With adds a collider and sets its
 * trigger flag, and Box and Ball then set the size. A recorder added to an object turns its
 * contact hooks into entries, read through Count or Log. Frames run only through Frames and
 * Seconds, so a test builds, steps and then checks.
 */
#pragma once
// Small scenes for the physics tests: objects built in code, frames stepped
// at 1/60 s like the headless host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace Platform::Testing {

// Records every contact hook its object receives, by the other object's name.
class ContactRecorder : public Component {
public:
    struct Entry {
        std::string what;   // "trigger enter", "collision exit", ...
        std::string other;  // the other object's name
        glm::vec3 otherPosition{0.0f};
        Collision collision;
    };
    std::vector<Entry> entries;

    // Compares the whole label, so "trigger" does not count "trigger enter", and a misspelt label
    // gives 0.
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& e : entries) n += e.what == what;
        return n;
    }
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        for (auto& e : entries) lines.push_back(e.what + " " + e.other);
        return lines;
    }

    void OnTriggerEnter(Collider& other) override { Add("trigger enter", other); }
    void OnTriggerExit(Collider& other) override { Add("trigger exit", other); }
    // The other collider comes from the Collision, so c.collider must be set; the Collision is
    // stored along with it.
    void OnCollisionEnter(const Collision& c) override { Add("collision enter", *c.collider, c); }
    void OnCollisionExit(const Collision& c) override { Add("collision exit", *c.collider, c); }

private:
    // Name and position are read while the hook runs, so an entry keeps where the other object was
    // then. Trigger hooks leave the Collision at its defaults.
    void Add(std::string what, Collider& other, const Collision& c = {}) {
        entries.push_back(
            {std::move(what), other.GetSceneObject().Name(), other.GetTransform().Position(), c});
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float FrameTime = 1.0f / 60.0f;

    Scene scene{"PhysicsTest"};

    PhysicsWorld& Physics() { return scene.GetService<PhysicsWorld>(); }

    SceneObject& Object(const std::string& name, glm::vec3 position, int layer = 0,
                        Transform* parent = nullptr) {
        SceneObject& o = scene.CreateObject(name, parent);
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        return o;
    }
    template <class C>
    C& With(SceneObject& o, bool trigger = false) {
        C& c = o.AddComponent<C>();
        c.SetTrigger(trigger);
        return c;
    }
    SceneObject& Box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0,
                     bool trigger = false) {
        SceneObject& o = Object(name, position, layer);
        With<BoxCollider>(o, trigger).SetSize(size);
        return o;
    }
    SceneObject& Ball(const std::string& name, glm::vec3 position, float radius, int layer = 0,
                      bool trigger = false) {
        SceneObject& o = Object(name, position, layer);
        With<SphereCollider>(o, trigger).SetRadius(radius);
        return o;
    }
    // A 40 x 1 x 40 floor whose top is at y = 0.
    SceneObject& Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(FrameTime);
    }
    // The cast truncates, so adding a half rounds to the nearest frame: 2 s gives 120.5 and runs
    // 120 frames, 0.03 s gives 2.3 and runs 2.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

// Keeps the order and the repeats: an object with two colliders in the list is named twice.
inline std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (Collider* c : colliders) names.push_back(c->GetSceneObject().Name());
    return names;
}

}  // namespace Platform::Testing
