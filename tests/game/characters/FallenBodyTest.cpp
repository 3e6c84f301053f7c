// A knocked-down character's bones meet the floor: while it stands they are
// kinematic and nobody hears them, so the physics world makes no pair of
// them; the fall makes them bodies that must land and rest on the floor.
#include "game/characters/AIFixture.h"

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

}  // namespace
}  // namespace Arena::AITest
