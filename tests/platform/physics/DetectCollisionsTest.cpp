// Bodies with detectCollisions off are out of the world: nothing hits or
// hears them, they cost nothing, and they come back at their current pose,
// at rest. Also: spheres resized in place keep their contacts, and the
// sphere query into a kept list.
#include <functional>

#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

constexpr std::uint32_t Everything = PhysicsWorld::DefaultRaycastLayers;

class DetectCollisions : public PhysicsTest {
protected:
    SceneObject* floor = nullptr;
    SceneObject* zone = nullptr;
    SceneObject* crate = nullptr;
    ContactRecorder* zoneHears = nullptr;
    Rigidbody* body = nullptr;

    void SetUp() override {
        floor = &Floor();
        zone = &Box("Zone", {0, 1, 0}, {2, 2, 2}, 0, true);
        zoneHears = &zone->AddComponent<ContactRecorder>();
        crate = &Box("Crate", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
        body = &crate->AddComponent<Rigidbody>();
        body->SetKinematic(true);
        Frames(2);
    }

    // A second collider on the crate, which leaves and comes back with it.
    void SecondCollider() {
        crate->AddComponent<SphereCollider>().SetRadius(0.2f);
        Frames(2);
    }

    // The name of what a ray straight down from above `x, z` hits first.
    std::string HitFromAbove(float x, float z) {
        RaycastHit hit;
        if (!Physics().Raycast({x, 10, z}, {0, -1, 0}, 20.0f, Everything, hit)) return "nothing";
        return hit.collider->GetSceneObject().Name();
    }
};

TEST_F(DetectCollisions, ABodyOutOfTheWorldIsNeitherHitNorHeardNorStepped) {
    SecondCollider();
    // Both of the crate's colliders are in the zone.
    EXPECT_EQ(zoneHears->Count("trigger enter"), 2);
    std::size_t withCrate = Physics().ColliderCount();

    body->SetDetectCollisions(false);
    // Leaving closes the open contact at once.
    EXPECT_EQ(zoneHears->Count("trigger exit"), 2);
    EXPECT_EQ(Physics().ColliderCount(), withCrate - 2);
    for (Collider* c : crate->GetComponents<Collider>()) EXPECT_FALSE(c->InWorld());
    EXPECT_EQ(HitFromAbove(0, 0), "Floor");
    EXPECT_EQ(Names(Physics().OverlapSphere({0, 1, 0}, 0.3f)), std::vector<std::string>{});

    // Moved about while out: no events, and still nothing to hit.
    crate->GetTransform().SetPosition({5, 1, 0});
    Frames(4);
    crate->GetTransform().SetPosition({0, 1, 0});
    Frames(4);
    EXPECT_EQ(zoneHears->entries.size(), 4u);
    EXPECT_EQ(body->GetCollider(), nullptr);

    // Back at its current pose, where a ray and the zone find it.
    crate->GetTransform().SetPosition({0.5f, 1, 0});
    body->SetDetectCollisions(true);
    EXPECT_EQ(Physics().ColliderCount(), withCrate);
    EXPECT_EQ(HitFromAbove(0.5f, 0), "Crate");
    EXPECT_NEAR(glm::distance(body->Position(), glm::vec3(0.5f, 1, 0)), 0.0f, 1e-5f);
    Frames(2);
    EXPECT_EQ(zoneHears->Log().back(), "trigger enter Crate");
    // And kinematic as before: it follows its object.
    crate->GetTransform().SetPosition({-0.5f, 1, 0});
    Frames(2);
    EXPECT_EQ(HitFromAbove(-0.5f, 0), "Crate");
}

TEST_F(DetectCollisions, ADynamicBodyComesBackAtRestWhereverItWasPut) {
    body->SetKinematic(false);
    crate->GetTransform().SetPosition({3, 4, 0});
    body->SetLinearVelocity({0, 0, 6});
    Frames(10);
    ASSERT_GT(glm::length(body->LinearVelocity()), 3.0f);

    body->SetDetectCollisions(false);
    EXPECT_EQ(body->LinearVelocity(), glm::vec3(0.0f));
    glm::vec3 held = crate->GetTransform().Position();
    Frames(30);
    EXPECT_EQ(crate->GetTransform().Position(), held) << "no gravity while out";

    crate->GetTransform().SetPosition({-3, 2, 0});
    body->SetDetectCollisions(true);
    EXPECT_LT(glm::length(body->LinearVelocity()), 1e-5f) << "the old velocity came back";
    EXPECT_LT(glm::length(body->AngularVelocity()), 1e-5f);
    Seconds(2.0f);
    glm::vec3 at = crate->GetTransform().Position();
    EXPECT_NEAR(at.x, -3.0f, 0.05f);
    EXPECT_NEAR(at.z, 0.0f, 0.05f);
    EXPECT_NEAR(at.y, 0.25f, 0.05f) << "it falls onto the floor and rests there";
}

struct KeptOutCase {
    const char* name;
    std::function<void(Rigidbody&)> change;
    bool inWorld;
};

class WhenKeptOut : public DetectCollisions, public ::testing::WithParamInterface<KeptOutCase> {};

TEST_P(WhenKeptOut, TheCollidersAreInOnlyWhileAnEnabledBodyDetectsCollisions) {
    SecondCollider();
    GetParam().change(*body);
    Frames(2);
    for (Collider* c : crate->GetComponents<Collider>())
        EXPECT_EQ(c->InWorld(), GetParam().inWorld) << TypeNameOf(*c);
    EXPECT_EQ(HitFromAbove(0, 0), GetParam().inWorld ? "Crate" : "Floor");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhenKeptOut,
    ::testing::Values(KeptOutCase{"Off", [](Rigidbody& b) { b.SetDetectCollisions(false); }, false},
                      KeptOutCase{"OffThenOn",
                                  [](Rigidbody& b) {
                                      b.SetDetectCollisions(false);
                                      b.SetDetectCollisions(true);
                                  },
                                  true},
                      // A disabled Rigidbody makes no body: its colliders are static and in.
                      KeptOutCase{"OffOnADisabledBody",
                                  [](Rigidbody& b) {
                                      b.SetEnabled(false);
                                      b.SetDetectCollisions(false);
                                  },
                                  true},
                      KeptOutCase{"OffThenTheBodyDisabled",
                                  [](Rigidbody& b) {
                                      b.SetDetectCollisions(false);
                                      b.SetEnabled(false);
                                  },
                                  true},
                      KeptOutCase{"OffWhileDisabledThenEnabled",
                                  [](Rigidbody& b) {
                                      b.SetEnabled(false);
                                      b.SetDetectCollisions(false);
                                      b.SetEnabled(true);
                                  },
                                  false},
                      KeptOutCase{"OffWhileTheObjectIsInactiveThenActive",
                                  [](Rigidbody& b) {
                                      b.GetSceneObject().SetActive(false);
                                      b.SetDetectCollisions(false);
                                      b.GetSceneObject().SetActive(true);
                                  },
                                  false},
                      KeptOutCase{"OffThenAColliderReEnabled",
                                  [](Rigidbody& b) {
                                      b.SetDetectCollisions(false);
                                      auto* box = b.GetSceneObject().GetComponent<BoxCollider>();
                                      box->SetEnabled(false);
                                      box->SetEnabled(true);
                                      box->SetSize({0.6f, 0.6f, 0.6f});
                                  },
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ASphereScaledEveryStepKeepsItsContactOpen) {
    // A ball's scale tween: a trigger sphere grows from nothing into a box
    // and shrinks out of it again, one scale per frame.
    Box("Crate", {1.0f, 0, 0}, {1, 1, 1});
    SceneObject& ball = Ball("Ball", {0, 0, 0}, 1.0f, 0, true);
    ball.GetTransform().SetLocalScale({0, 0, 0});
    ball.AddComponent<Rigidbody>().SetKinematic(true);
    auto& hears = ball.AddComponent<ContactRecorder>();
    auto radiusAt = [](int frame) { return frame <= 60 ? frame / 60.0f : (120 - frame) / 60.0f; };
    int entered = -1, exited = -1;
    for (int frame = 0; frame <= 120; ++frame) {
        float r = radiusAt(frame);
        ball.GetTransform().SetLocalScale({r, r, r});
        Frames(2);
        if (entered < 0 && hears.Count("trigger enter") > 0) entered = frame;
        if (exited < 0 && hears.Count("trigger exit") > 0) exited = frame;
    }
    EXPECT_EQ(hears.Log(), std::vector<std::string>({"trigger enter Crate", "trigger exit Crate"}));
    // The box's face is at x = 0.5.
    EXPECT_NEAR(radiusAt(entered), 0.5f, 0.04f);
    EXPECT_NEAR(radiusAt(exited), 0.5f, 0.04f);

    // Queries see the scaled size too.
    ball.GetTransform().SetLocalScale({2, 2, 2});
    ball.GetComponent<SphereCollider>()->SetTrigger(false);
    Frames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({-5, 0, 0}, {1, 0, 0}, 10.0f, Everything, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Ball");
    EXPECT_NEAR(hit.point.x, -2.0f, 1e-3f);
}

TEST_F(PhysicsTest, SphereQueryFillsAKeptList) {
    Floor();
    Ball("A", {0, 1, 0}, 0.5f);
    Ball("B", {1, 1, 0}, 0.5f);
    Box("Zone", {0, 1, 0}, {3, 3, 3}, 0, true);
    Frames(2);
    std::vector<Collider*> found;
    Physics().OverlapSphere({0.5f, 1, 0}, 0.2f, found);
    EXPECT_EQ(Names(found), Names(Physics().OverlapSphere({0.5f, 1, 0}, 0.2f)));
    EXPECT_EQ(Names(found), std::vector<std::string>({"A", "B"}));
    // The list is emptied first, and bad input leaves it empty.
    Physics().OverlapSphere({5, 5, 5}, 0.2f, found);
    EXPECT_TRUE(found.empty());
    Physics().OverlapSphere({0.5f, 1, 0}, 0.2f, found);
    Physics().OverlapSphere({0.5f, 1, 0}, -1.0f, found);
    EXPECT_TRUE(found.empty());
    Physics().OverlapSphere({0.5f, 1, 0}, 0.2f, found, 0u);
    EXPECT_TRUE(found.empty()) << "no layer in the mask";
}

}  // namespace
}  // namespace Platform::Testing
