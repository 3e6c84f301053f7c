// The character's one weight for its followers: handed out when it changes,
// once, to the followers of its object and active descendants.
#include <gtest/gtest.h>

#include "characters/physics/PhysicsFollow.h"
#include "characters/physics/WeightController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/TestSupport.h"

namespace Arena {
namespace {

using namespace Platform;
constexpr float Frame60 = 1.0f / 60.0f;

// A character root with the controller and a follower, a bone below it with
// another, and a follower under an inactive child; all authored at 0.8.
// (Bodies without colliders: only the weights matter here.)
class WeightControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& root = scene.CreateObject("Character");
        controller = &root.AddComponent<WeightController>();
        SceneObject& bone = scene.CreateObject("Bone", &root.GetTransform());
        SceneObject& hidden = scene.CreateObject("Hidden", &root.GetTransform());
        hidden.SetActive(false);
        for (SceneObject* o : {&root, &bone, &hidden}) {
            o->AddComponent<Rigidbody>();
            PhysicsFollow& f = o->AddComponent<PhysicsFollow>();
            f.followPosition = false;
            f.followRotation = false;
            f.weight = 0.8f;
            followers.push_back(&f);
        }
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(Frame60);
    }

    Scene scene;
    WeightController* controller = nullptr;
    std::vector<PhysicsFollow*> followers;  // root, bone, hidden
};

TEST_F(WeightControllerTest, HandsOutAChangedWeightOnceToTheActiveFollowers) {
    controller->weight = 0.3f;
    Frames(1);
    ASSERT_EQ(controller->PhysicsFollow.size(), 2u) << "the inactive child's follower is left out";
    EXPECT_EQ(controller->PhysicsFollow[0].Get(), followers[0]);
    EXPECT_EQ(controller->PhysicsFollow[1].Get(), followers[1]);
    EXPECT_FLOAT_EQ(controller->currentWeight, 0.3f);
    EXPECT_FLOAT_EQ(followers[0]->weight, 0.3f);
    EXPECT_FLOAT_EQ(followers[1]->weight, 0.3f);
    EXPECT_FLOAT_EQ(followers[2]->weight, 0.8f);

    // Unchanged: not written again, so a follower keeps what it was given since.
    followers[1]->Weight(0.9f);
    Frames(3);
    EXPECT_FLOAT_EQ(followers[0]->weight, 0.3f);
    EXPECT_FLOAT_EQ(followers[1]->weight, 0.9f);

    controller->weight = 0.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(followers[0]->weight, 0.0f);
    EXPECT_FLOAT_EQ(followers[1]->weight, 0.0f);
    EXPECT_FLOAT_EQ(controller->currentWeight, 0.0f);
}

TEST_F(WeightControllerTest, AtZeroFromTheStartTheFollowersKeepTheirOwnWeights) {
    Frames(3);
    EXPECT_EQ(controller->PhysicsFollow.size(), 2u);
    for (PhysicsFollow* f : followers) EXPECT_FLOAT_EQ(f->weight, 0.8f);
}

TEST(WeightFields, AWeightOutsideZeroToOneIsAFieldProblem) {
    struct Case {
        float weight;
        bool problem;
    };
    for (Case c : {Case{0.0f, false}, Case{1.0f, false}, Case{0.45f, false}, Case{-0.1f, true},
                   Case{1.5f, true}, Case{std::nanf(""), true}}) {
        Scene scene;
        SceneObject& o = scene.CreateObject("Character");
        WeightController& controller = o.AddComponent<WeightController>();
        o.AddComponent<Rigidbody>();
        PhysicsFollow& follow = o.AddComponent<PhysicsFollow>();
        controller.weight = c.weight;
        follow.weight = c.weight;
        for (Component* component :
             {static_cast<Component*>(&controller), static_cast<Component*>(&follow)}) {
            std::vector<FieldProblem> problems;
            component->CheckFields(problems);
            ASSERT_EQ(problems.size(), c.problem ? 1u : 0u) << "weight " << c.weight;
            if (c.problem) {
                EXPECT_EQ(problems[0].field, "weight");
            }
        }
    }
}

}  // namespace
}  // namespace Arena
