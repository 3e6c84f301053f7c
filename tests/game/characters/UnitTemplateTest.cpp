// The character templates: independent copies, a complete model, and a
// ragdoll that collapses where it stood and stands up again.
#include <gtest/gtest.h>

#include <algorithm>

#include "characters/Unit.h"
#include "characters/physics/PhysicsFollow.h"
#include "characters/physics/WeightController.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

namespace Arena {
namespace {

using namespace Platform;
// The step for every simulated frame, so frame counts read as time: 30 frames are half a second,
// 180 are three seconds.
constexpr float Frame60 = 1.0f / 60.0f;

class UnitTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The arena floor: a box whose top is at y = 0, walkable.
        SceneObject& floor = scene.CreateObject("Floor");
        // A box of height 1 centred at -0.5 has its top at 0, so heights in the tests are heights
        // above the floor.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.GetTransform().SetLocalScale({40, 1, 40});
        floor.AddComponent<BoxCollider>();
        floor.AddComponent<NavMeshSource>();
        // Ragdoll bones (layer 12) must not collide with the character capsules (layer 8).
        scene.GetService<PhysicsWorld>().SetLayerCollision(12, 8, false);
        // Built once the floor and its NavMeshSource exist; the characters are spawned later and
        // need the mesh for their agents.
        scene.GetService<Navigation>().Build();
        unit = Resources::Load<Template>("Templates/Unit");
        player = Resources::Load<Template>("Templates/PlayerCharacter");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // both templates without checking.
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(player, nullptr);
    }

    // Places an unrotated copy with its root at the given point. The check is an EXPECT because
    // gtest's ASSERT macros work only in functions that return void.
    UnitBase& Spawn(const Template& source, glm::vec3 at) {
        SceneObject& o = scene.Instantiate(source, at, glm::quat(1, 0, 0, 0));
        UnitBase* u = o.GetComponent<UnitBase>();
        EXPECT_NE(u, nullptr);
        return *u;
    }

    // Performs the fall and the stand-up by hand, without switching the character's state. The
    // animator and agent are off while it is down, so that neither drives the body against the
    // physics. Each bone's kinematic flag and collision detection change together: down means
    // dynamic and colliding, up means kinematic and out of the world.
    static void SetRagdoll(UnitBase& u, bool fallen) {
        u.Fallen = fallen;
        u.Animator->SetEnabled(!fallen);
        u.NavMeshAgent->SetEnabled(!fallen);
        // As the fall does: the bones join the physics world only while down.
        for (auto& bone : u.RegdollBones) {
            bone->SetKinematic(!fallen);
            bone->SetDetectCollisions(fallen);
        }
    }

    // Declared before the scene, so it is constructed first and destroyed last and is still there
    // while the scene is torn down.
    TestSupport::LogCapture log;
    Scene scene;
    Template* unit = nullptr;
    Template* player = nullptr;
};

TEST_F(UnitTemplateTest, TwoInstancesAreIndependentAndComplete) {
    UnitBase& a = Spawn(*unit, {-3, 0, 0});
    UnitBase& b = Spawn(*unit, {3, 0, 0});
    UnitBase& p = Spawn(*player, {0, 0, 3});
    // The two templates differ in class: only the computer's characters carry the Unit type, while
    // the player's must not.
    EXPECT_NE(dynamic_cast<Unit*>(&a), nullptr) << "the computer's template is a Unit";
    EXPECT_EQ(dynamic_cast<Unit*>(&p), nullptr) << "the player's character is a plain UnitBase";

    for (UnitBase* u : {&a, &b, &p}) {
        Transform& root = u->GetTransform();
        // Fatal, because the checks below dereference these references.
        ASSERT_TRUE(u->BallPositionInHeand && u->NavMeshAgent && u->SkinnedMeshRenderer &&
                    u->Animator && u->CollisionListener && u->WowEffect && u->SouilIn &&
                    u->SouilOut);
        // Being under this instance's own root shows that the reference was redirected to the copy
        // and does not point into the template or another character.
        EXPECT_TRUE(u->BallPositionInHeand->IsChildOf(root));
        EXPECT_EQ(&u->NavMeshAgent->GetTransform(), &root);
        EXPECT_TRUE(u->WowEffect->GetTransform().IsChildOf(root));
        ASSERT_GE(u->RegdollBones.size(), UnitBase::MinRegdollBones);
        for (auto& bone : u->RegdollBones) {
            ASSERT_TRUE(bone);
            EXPECT_TRUE(bone->GetTransform().IsChildOf(root)) << bone->GetSceneObject().Path();
            // Kinematic bones follow the animation; a dynamic one would start to fall as soon as
            // the character is spawned.
            EXPECT_TRUE(bone->IsKinematic()) << "bones start animated";
        }
        // The fall tests use this index to find the chest and measure its height, so the order of
        // the bone list matters as well as its length.
        EXPECT_EQ(u->RegdollBones[UnitBase::SouilInBoneIndex]->GetSceneObject().Name(), "Chest");
        ASSERT_TRUE(u->WeightController);
        EXPECT_EQ(&u->WeightController->GetTransform(), &root);
        // Looked up by name, so renaming one of these properties in the material breaks the check.
        for (const char* property : {"_MainColor", "_Tint", "_TopColor", "_FoamColor"})
            EXPECT_TRUE(u->SkinnedMeshRenderer->GetMaterial().HasColor(property)) << property;
        EXPECT_TRUE(u->SkinnedMeshRenderer->GetMaterial().HasFloat("_Saturation"));
    }
    // Compares addresses: two copies sharing an anchor or a material would pass the per-character
    // checks above.
    EXPECT_NE(a.BallPositionInHeand.Get(), b.BallPositionInHeand.Get());
    EXPECT_NE(&a.SkinnedMeshRenderer->GetMaterial(), &b.SkinnedMeshRenderer->GetMaterial())
        << "each character recolours its own material";

    // Changes one copy only; the other must keep 0, the number it has before a team is given.
    a.SetTeamID(2);
    EXPECT_EQ(a.TeamID(), 2);
    EXPECT_EQ(b.TeamID(), 0);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(UnitTemplateTest, TheHandAnchorFollowsTheHandBone) {
    UnitBase& u = Spawn(*unit, {0, 0, 0});
    // The path spells out the bone hierarchy from the root, so a renamed or re-parented bone
    // yields null and stops the test here.
    Transform* hand = u.GetTransform().Find("Hips/Spine/Chest/UpperArm.R/LowerArm.R/Hand.R");
    ASSERT_NE(hand, nullptr);
    // Something held: an empty hand is not followed.
    scene.CreateObject("Held", u.BallPositionInHeand.Get());
    // Sets the hand swinging, so an anchor that merely started in the right place would drift away
    // from it.
    u.Animator->SetFloat("Move", 1.0f);
    for (int i = 0; i < 30; ++i) scene.Frame(Frame60);
    glm::vec3 gap = u.BallPositionInHeand->Position() - hand->Position();
    EXPECT_LT(glm::length(gap), 0.2f) << "the anchor stays at the hand while it swings";
}

TEST_F(UnitTemplateTest, AFallenCharacterCollapsesWhereItStoodAndGetsUpAgain) {
    UnitBase& u = Spawn(*unit, {2, 0, 1});
    // Lets the pose settle before the standing height is measured; that height is the reference
    // for the stand-up check at the end.
    for (int i = 0; i < 10; ++i) scene.Frame(Frame60);
    Transform& chest = u.RegdollBones[UnitBase::SouilInBoneIndex]->GetTransform();
    float standing = chest.Position().y;
    ASSERT_GT(standing, 1.0f);

    SetRagdoll(u, true);
    // Three seconds, long enough for the bones to land and settle before the chest is measured.
    for (int i = 0; i < 180; ++i) scene.Frame(Frame60);
    glm::vec3 lying = chest.Position();
    EXPECT_LT(lying.y, 0.6f) << "the chest ends near the floor";
    EXPECT_GT(lying.y, 0.0f) << "and not through it";
    // Compares x and z only, against the spawn point (2, 1), so the drop in height does not count
    // as drift.
    EXPECT_LT(glm::distance(glm::vec2(lying.x, lying.z), glm::vec2(2, 1)), 1.5f)
        << "it falls where it stood";

    // Hands the bones back to the animation. The chest must then return to its old height within
    // 0.1 and to within 0.3 of the spawn point on the ground.
    SetRagdoll(u, false);
    for (int i = 0; i < 30; ++i) scene.Frame(Frame60);
    EXPECT_NEAR(chest.Position().y, standing, 0.1f) << "it stands up again from its root";
    EXPECT_LT(glm::distance(glm::vec2(chest.Position().x, chest.Position().z), glm::vec2(2, 1)),
              0.3f);
    // The agent was switched off for the fall, so it has to find its place on the mesh again once
    // enabled.
    EXPECT_TRUE(u.NavMeshAgent->isOnNavMesh());
}

// What one knock-down looks like: the head's height and how upright the
// chest stands (1 upright, 0 lying), averaged over the last two seconds of a
// three-second fall, and where every bone lies at its end.
struct FallTrace {
    float headHeight = 0.0f;
    float chestUp = 0.0f;
    std::vector<glm::vec3> bones;
    // Set after the measurements, once the bones are kinematic again and the animation has run for
    // half a second: the chest must be above 1.2.
    bool stoodUp = false;
};

// Runs one complete fall and stand-up in a scene of its own, so runs with different settings start
// from the same conditions and cannot touch each other. weight goes to the WeightController;
// withoutFollowers removes the PhysicsFollow components altogether, which gives the baseline for
// weight 0.
FallTrace Fall(Template& source, float weight, bool withoutFollowers) {
    Scene scene;
    SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.GetTransform().SetLocalScale({40, 1, 40});
    floor.AddComponent<BoxCollider>();
    floor.AddComponent<NavMeshSource>();
    scene.GetService<PhysicsWorld>().SetLayerCollision(12, 8, false);
    scene.GetService<Navigation>().Build();
    SceneObject& o = scene.Instantiate(source, {2, 0, 1}, glm::quat(1, 0, 0, 0));
    UnitBase& u = *o.GetComponent<UnitBase>();
    // Set before the first frame, so the authored weight never takes effect in a run that asks for
    // another.
    u.WeightController->weight = weight;
    // Removed before any frame runs, so the followers have no influence even on the settling time.
    if (withoutFollowers)
        for (PhysicsFollow* f : o.GetComponentsInChildren<PhysicsFollow>()) scene.DestroyNow(*f);
    for (int i = 0; i < 10; ++i) scene.Frame(Frame60);

    // From here the ragdoll is let go, with the same switches as SetRagdoll: animation and agent
    // off, then every bone dynamic and colliding.
    u.Animator->SetEnabled(false);
    u.NavMeshAgent->SetEnabled(false);
    for (auto& bone : u.RegdollBones) {
        bone->SetKinematic(false);
        bone->SetDetectCollisions(true);
    }
    Transform& chest = u.RegdollBones[UnitBase::SouilInBoneIndex]->GetTransform();
    Transform& head = *o.GetTransform().Find("Hips/Spine/Chest/Head");
    FallTrace trace;
    int samples = 0;
    for (int i = 1; i <= 180; ++i) {
        scene.Frame(Frame60);
        // Skips the first second, the drop itself. Frames 61 to 180 are sampled, which makes 120
        // samples or two seconds.
        if (i <= 60) continue;
        trace.headHeight += head.Position().y;
        // The dot product with the world's up axis is the cosine of the chest's tilt: 1 upright,
        // 0.5 at 60 degrees, 0 lying flat, negative when it points downwards.
        trace.chestUp += glm::dot(chest.Up(), glm::vec3(0, 1, 0));
        ++samples;
    }
    trace.headHeight /= static_cast<float>(samples);
    trace.chestUp /= static_cast<float>(samples);
    // Recorded before the bones go back to the animation, and in the order of RegdollBones, so two
    // traces can be compared index by index.
    for (auto& bone : u.RegdollBones) trace.bones.push_back(bone->GetTransform().Position());

    // Undoes the release: the bones leave the physics first, then the animator and agent take over
    // again.
    for (auto& bone : u.RegdollBones) {
        bone->SetKinematic(true);
        bone->SetDetectCollisions(false);
    }
    u.Animator->SetEnabled(true);
    u.NavMeshAgent->SetEnabled(true);
    for (int i = 0; i < 30; ++i) scene.Frame(Frame60);
    trace.stoodUp = chest.Position().y > 1.2f;
    return trace;
}

TEST_F(UnitTemplateTest, AWeightedRagdollStrugglesTowardsItsPoseAndWeightZeroIsThePlainFall) {
    for (Template* source : {unit, player}) {
        // Names the template in failure messages, as the same checks run for both.
        SCOPED_TRACE(source == unit ? "Unit" : "PlayerCharacter");
        // Weight 0 must be today's plain ragdoll: the followers' own authored
        // weights are 0, so a controller at 0 leaves them off.
        SceneObject& probe = scene.Instantiate(*source, {0, 0, -5}, glm::quat(1, 0, 0, 0));
        auto followers = probe.GetComponentsInChildren<PhysicsFollow>();
        EXPECT_GE(followers.size(), 3u) << "followers on the bones";
        for (PhysicsFollow* f : followers) {
            EXPECT_EQ(f->weight, 0.0f) << f->GetSceneObject().Path();
            EXPECT_TRUE(f->GetComponent<Rigidbody>()) << f->GetSceneObject().Path();
        }
        // Read from the template rather than written here, so the test follows a retuned weight as
        // long as the struggle stays visible.
        float authored = probe.GetComponent<UnitBase>()->WeightController->weight;
        EXPECT_GT(authored, 0.0f) << "the template's characters struggle";

        // Three falls from the same spot: with the authored weight, with weight 0, and with weight
        // 0 and no followers. The first pair shows that the weight has an effect, the second that
        // 0 switches it off completely.
        FallTrace active = Fall(*source, authored, false);
        FallTrace limp = Fall(*source, 0.0f, false);
        FallTrace plain = Fall(*source, 0.0f, true);
        // The margin keeps small differences from counting as a struggle: if the limp head
        // averages 0.20, the active one must average more than 0.35.
        EXPECT_GT(active.headHeight, limp.headHeight + 0.15f) << "it lifts its head";
        EXPECT_GT(active.chestUp, limp.chestUp + 0.3f) << "it rights its chest";
        // Fatal, since the loop below uses one index for both lists.
        ASSERT_EQ(limp.bones.size(), plain.bones.size());
        // Every bone is compared, not just the chest. The tolerance of 0.0001 allows rounding
        // only, so this also depends on the simulation repeating itself from one scene to the
        // next.
        for (std::size_t i = 0; i < limp.bones.size(); ++i)
            EXPECT_LT(glm::distance(limp.bones[i], plain.bones[i]), 1e-4f)
                << "bone " << i << ": weight 0 falls as if there were no followers";
        for (const FallTrace* t : {&active, &limp})
            EXPECT_TRUE(t->stoodUp) << "it gets up where it lies";
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(UnitTemplateTest, ThirtyCharactersRunWithoutError) {
    std::vector<UnitBase*> units;
    // Lays out six columns and five rows, 3 apart and centred on the origin: x runs from -7.5 to
    // 7.5 and z from -6 to 6. For example, i = 8 is column 2, row 1, at (-1.5, 0, -3).
    for (int i = 0; i < 30; ++i)
        units.push_back(&Spawn(
            *unit, {static_cast<float>(i % 6) * 3 - 7.5f, 0, static_cast<float>(i / 6) * 3 - 6}));
    // Spreads the crowd over team numbers 0, 1 and 2 and sends everyone to the same point, so the
    // agents have to crowd together while their walk animation plays.
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i]->SetTeamID(static_cast<int>(i % 3));
        units[i]->NavMeshAgent->SetDestination({0, 0, 0});
        units[i]->Animator->SetFloat("Move", 1.0f);
    }
    for (int i = 0; i < 120; ++i) scene.Frame(Frame60);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    int moved = static_cast<int>(std::count_if(units.begin(), units.end(), [](UnitBase* u) {
        return glm::length(u->GetTransform().Position()) < 9.0f;
    }));
    EXPECT_GT(moved, 20) << "the crowd walks towards the centre";
}

}  // namespace
}  // namespace Arena
