// A knocked-down character's bones meet the floor: while it stands they are
// out of the physics world (its template keeps them out: there is nothing
// for them to meet); the fall brings them in as bodies that must land and
// rest on the floor.
#include <algorithm>
#include <vector>

#include "game/characters/AIFixture.h"
#include "platform/physics/Collider.h"

namespace Arena::AITest {
namespace {

class FallenBody : public AIScene {};

TEST_F(FallenBody, LandsOnTheFloorBesideAStandingCharacterAndRestsThere) {
    UnitBase& fallen = Spawn(1, {0, 0, 0});
    UnitBase& standing = Spawn(2, {0.8f, 0, 0});
    Frames(10);
    Switch(fallen, PersonStates::Fallen);
    Frames(180);
    float chest = fallen.RegdollBones[UnitBase::SouilInBoneIndex]->GetTransform().Position().y;
    EXPECT_LT(chest, 0.6f) << "it fell";
    for (auto& bone : fallen.RegdollBones) {
        EXPECT_GT(bone->GetTransform().Position().y, -0.05f)
            << bone->GetSceneObject().Name() << " went through the floor";
        EXPECT_LT(bone->LinearVelocity().y, 0.5f) << bone->GetSceneObject().Name();
    }
    EXPECT_NE(StateOf(standing), PersonStates::Fallen);
}

// Where the bones are at each moment of a fall and a stand-up: out of the
// physics world while the character stands (its capsule is what rays and
// balls meet), in as bodies while it lies, out again once it is up, and
// in again at the next fall.
TEST_F(FallenBody, BonesAreInThePhysicsWorldOnlyWhileTheCharacterIsDown) {
    UnitBase& unit = Spawn(1, {2, 0, 1});
    Frames(10);
    auto& physics = scene.GetService<Platform::PhysicsWorld>();
    Platform::Transform& chest = unit.RegdollBones[UnitBase::SouilInBoneIndex]->GetTransform();
    auto bonesIn = [&] {
        int in = 0;
        for (auto& bone : unit.RegdollBones)
            in += bone->GetSceneObject().GetComponent<Platform::Collider>()->InWorld();
        return in;
    };
    auto chestOverlaps = [&] {
        std::vector<Platform::Collider*> found;
        physics.OverlapSphere(chest.Position(), 0.05f, found, Platform::PhysicsWorld::AllLayers);
        return std::find_if(found.begin(), found.end(), [&](Platform::Collider* c) {
                   return &c->GetTransform() == &chest;
               }) != found.end();
    };
    const int bones = static_cast<int>(unit.RegdollBones.size());

    EXPECT_EQ(bonesIn(), 0) << "standing";
    EXPECT_FALSE(chestOverlaps());
    Platform::RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(chest.Position() + glm::vec3(-3, 0, 0), {1, 0, 0}, 10.0f,
                                Platform::PhysicsWorld::DefaultRaycastLayers, hit));
    EXPECT_EQ(hit.collider->GetSceneObject().GetComponent<UnitBase>(), &unit)
        << "a ray at the chest meets the character";

    for (int fall = 0; fall < 2; ++fall) {
        SCOPED_TRACE(fall == 0 ? "first fall" : "second fall");
        Switch(unit, PersonStates::Fallen);
        EXPECT_EQ(bonesIn(), bones) << "down";
        Frames(120);
        EXPECT_TRUE(chestOverlaps());
        EXPECT_LT(chest.Position().y, 0.6f) << "it fell";
        for (auto& bone : unit.RegdollBones) {
            EXPECT_FALSE(bone->IsKinematic());
            EXPECT_GT(bone->GetTransform().Position().y, -0.05f)
                << bone->GetSceneObject().Name() << " went through the floor";
        }

        game->StartToBattle = true;
        int up = FramesUntil([&] { return StateOf(unit) != PersonStates::Fallen; }, 400);
        ASSERT_LT(up, 400) << "it gets up";
        game->StartToBattle = false;
        EXPECT_EQ(bonesIn(), 0) << "up again";
        EXPECT_FALSE(chestOverlaps());
        for (auto& bone : unit.RegdollBones) EXPECT_TRUE(bone->IsKinematic());
        Frames(30);
        EXPECT_GT(chest.Position().y, 1.0f) << "it stands";
    }
}

}  // namespace
}  // namespace Arena::AITest
