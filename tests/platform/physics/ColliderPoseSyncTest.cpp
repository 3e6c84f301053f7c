// A collider's pose reaches Bullet only when its transform's world values
// changed since the last push: these are the moves that change them without
// a write on the collider's own object, where a push that looks only at the
// object itself would leave the body behind.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

// A probe ball on a child object, one unit above its parent (a carrier with
// no collider of its own), and a second root elsewhere to move it under.
class PoseSync : public PhysicsTest {
protected:
    SceneObject& carrier = Object("Carrier", {0, 0, 0});
    SceneObject& probe = Object("Probe", {0, 1, 0}, 0, &carrier.GetTransform());
    SceneObject& elsewhere = Object("Elsewhere", {0, 0, 20});

    void SetUp() override {
        With<SphereCollider>(probe).SetRadius(0.5f);
        Frames(2);  // pushed and stepped: nothing left to push
    }
    // Whether a query finds the probe at `point` (a small sphere there).
    bool FoundAt(glm::vec3 point) {
        std::vector<Collider*> found = Physics().OverlapSphere(point, 0.05f);
        return std::find(found.begin(), found.end(), probe.GetComponent<SphereCollider>()) !=
               found.end();
    }
};

struct MoveCase {
    const char* name;
    std::function<void(SceneObject& carrier, SceneObject& elsewhere, SceneObject& probe)> move;
    glm::vec3 probeNow;  // where the probe's centre is after the move
    bool stepFirst;      // a step between the move and the query
};
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class PoseSyncMoves : public PoseSync, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PoseSyncMoves, TheBodyIsWhereTheTransformSays) {
    const MoveCase& c = GetParam();
    c.move(carrier, elsewhere, probe);
    if (c.stepFirst) Frames(1);
    ASSERT_LT(glm::distance(probe.GetTransform().Position(), c.probeNow), 1e-5f);
    EXPECT_TRUE(FoundAt(c.probeNow)) << "the body followed";
    EXPECT_FALSE(FoundAt({0, 1, 0})) << "nothing is left where it was";
}

const MoveCase MoveCases[] = {
    {"ParentMovedQueryBeforeTheStep",
     [](SceneObject& carrier, SceneObject&, SceneObject&) {
         carrier.GetTransform().SetPosition({3, 0, 0});
     },
     {3, 1, 0},
     false},
    {"ParentMovedThenStepped",
     [](SceneObject& carrier, SceneObject&, SceneObject&) {
         carrier.GetTransform().SetPosition({3, 0, 0});
     },
     {3, 1, 0},
     true},
    {"ParentTurnedThenStepped",
     [](SceneObject& carrier, SceneObject&, SceneObject&) {
         // A quarter turn about z takes the probe from +y to -x.
         carrier.GetTransform().SetRotation(
             glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
     },
     {-1, 0, 0},
     true},
    {"MovedUnderAnotherParentKeepingItsLocalPose",
     [](SceneObject&, SceneObject& elsewhere, SceneObject& probe) {
         probe.GetTransform().SetParent(&elsewhere.GetTransform(), false);
     },
     {0, 1, 20},
     true},
    {"ItsParentMovedUnderAnotherRoot",
     [](SceneObject& carrier, SceneObject& elsewhere, SceneObject&) {
         carrier.GetTransform().SetParent(&elsewhere.GetTransform(), false);
     },
     {0, 1, 20},
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, PoseSyncMoves, ::testing::ValuesIn(MoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoseSync, AGrowthSeenFirstByAQueryStillResizesTheShapeAtTheStep) {
    // The query pushes the pose at once but leaves the new size to the step;
    // the step must not take the pose as already done and skip the size.
    carrier.GetTransform().SetLocalScale({4, 4, 4});
    Transform& t = probe.GetTransform();
    ASSERT_EQ(t.Position(), glm::vec3(0, 4, 0));
    EXPECT_TRUE(FoundAt({0, 4, 0}));
    Frames(1);
    // Radius 0.5 at scale 4: the surface is 2 from the centre.
    EXPECT_TRUE(FoundAt({0, 4 + 1.8f, 0})) << "the shape grew";
    EXPECT_FALSE(FoundAt({0, 4 + 2.3f, 0}));
}

TEST_F(PoseSync, AStandingBodyStaysWhereItIsThroughStepsAndQueries) {
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        EXPECT_TRUE(FoundAt({0, 1, 0})) << "frame " << i;
    }
    // A write of the held values is no move.
    carrier.GetTransform().SetPosition(carrier.GetTransform().Position());
    Frames(1);
    EXPECT_TRUE(FoundAt({0, 1, 0}));
}

}  // namespace
}  // namespace Platform::Testing
