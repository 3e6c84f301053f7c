/*
 * Checks the questions code can put to the physics world: single rays, batches of rays, batches
 * that leave one object out, and sphere overlaps. Fixtures set up a small fixed world and tables
 * of cases fire at it, so the expected distances follow directly from the positions and sizes
 * given there. Moving an object in a fixture can change many table rows at once. The last tests
 * cover how colliders follow scale and how unusable shapes are refused.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsFixture.h"

namespace Platform::Testing {
namespace {

// Mask with only bit n set; n must be 0 to 31. The unsigned 1u matters for layer 31, the top bit,
// which does not fit a signed 32-bit int.
constexpr std::uint32_t Layer(int n) {
    return 1u << n;
}

// One small world: a floor mesh (layer 0), a wall at x = 4.5..5.5, a trigger
// box at x = 2, a ball on layer 31 at z = 5 and a crate on layer 2 at z = -5.
class QueryWorld : public PhysicsTest {
protected:
    void SetUp() override {
        SceneObject& floor = Object("Floor", {0, 0, 0});
        // A MeshCollider that joins with no mesh logs a "no triangles" error, as the BadShapes
        // table shows, so the object stays inactive until the mesh is set.
        floor.SetActive(false);  // joins with its mesh set, not before
        floor.AddComponent<MeshCollider>().SetMesh("plane");
        floor.SetActive(true);
        Box("Wall", {5, 2, 0}, {1, 4, 10});
        Box("Trigger", {2, 1, 0}, {1, 2, 1}, 0, true);
        Ball("Ball", {0, 1, 5}, 0.5f, 31);
        Box("Crate", {0, 1, -5}, {1, 1, 1}, 2);
        Frames(1);
    }
};

// One ray and its answer. When expected is null, distance and normal are not read, so those rows
// fill them with zeros.
struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    std::uint32_t mask;
    const char* expected;  // nullptr: no hit
    float distance;
    glm::vec3 normal;
};

class Rays : public QueryWorld, public ::testing::WithParamInterface<RayCase> {};

// Compares the whole hit with the table: object, distance, point and normal. A miss is a case of
// its own and returns early.
TEST_P(Rays, HitTheClosestNonTriggerOnTheMask) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    bool found = Physics().Raycast(c.origin, c.direction, c.maxDistance, c.mask, hit);
    if (!c.expected) {
        // The name is printed only if a collider was set, so a wrong result cannot crash the
        // failure message.
        EXPECT_FALSE(found) << "hit "
                            << (hit.collider ? hit.collider->GetSceneObject().Name() : "?");
        return;
    }
    // Must stop the test on a miss, since the next line follows hit.collider.
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->GetSceneObject().Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The expected point is built from the normalised direction, because distance is measured in
    // world units and not in lengths of the direction vector. For {7, 0, 0} the wall is still 4.5
    // away.
    EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * c.distance), 0.0f,
                1e-3f);
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0.0f, 1e-3f);
}

constexpr float Inf = PhysicsWorld::Unlimited;
// Default leaves out layer 2 but includes layer 31, as the cases for the crate and the ball show;
// All includes both.
constexpr std::uint32_t Default = PhysicsWorld::DefaultRaycastLayers;
constexpr std::uint32_t All = PhysicsWorld::AllLayers;

// Rays along +X cross the trigger box at 1.5 to 2.5 and must pass it to reach the wall's face at
// 4.5. The ball and the crate sit 5 away with a half size of 0.5, which gives 4.5 again. The two
// floor rows show that the mesh is hit from either side, with the normal facing the ray's origin.
// A zero direction or zero length is a plain miss.
INSTANTIATE_TEST_SUITE_P(
    Table, Rays,
    ::testing::Values(
        RayCase{
            "ThroughTriggerToWall", {0, 1, 0}, {1, 0, 0}, Inf, Default, "Wall", 4.5f, {-1, 0, 0}},
        RayCase{
            "UnnormalisedDirection", {0, 1, 0}, {7, 0, 0}, 20, Default, "Wall", 4.5f, {-1, 0, 0}},
        RayCase{"TooShort", {0, 1, 0}, {1, 0, 0}, 3, Default, nullptr, 0, {}},
        RayCase{"DownOntoFloor", {1, 3, 1}, {0, -1, 0}, 10, Layer(0), "Floor", 3.0f, {0, 1, 0}},
        RayCase{"FloorFromBelow", {1, -3, 1}, {0, 1, 0}, 10, Layer(0), "Floor", 3.0f, {0, -1, 0}},
        RayCase{"BallOnLayer31", {0, 1, 0}, {0, 0, 1}, Inf, Default, "Ball", 4.5f, {0, 0, -1}},
        RayCase{"BallMaskedOut", {0, 1, 0}, {0, 0, 1}, Inf, Default & ~Layer(31), nullptr, 0, {}},
        RayCase{"Layer2HiddenByDefault", {0, 1, 0}, {0, 0, -1}, Inf, Default, nullptr, 0, {}},
        RayCase{"Layer2WhenAsked", {0, 1, 0}, {0, 0, -1}, Inf, All, "Crate", 4.5f, {0, 0, 1}},
        RayCase{"MaskWithoutTheWall", {0, 1, 0}, {1, 0, 0}, Inf, Layer(31), nullptr, 0, {}},
        RayCase{"ZeroDirection", {0, 1, 0}, {0, 0, 0}, Inf, All, nullptr, 0, {}},
        RayCase{"ZeroLength", {0, 1, 0}, {1, 0, 0}, 0, All, nullptr, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SphereCase {
    const char* name;
    glm::vec3 center;
    float radius;
    std::uint32_t mask;
    std::vector<std::string> expected;  // in collider id order
};

class Spheres : public QueryWorld, public ::testing::WithParamInterface<SphereCase> {};

// The vectors are compared whole, so an extra collider, a missing one or another order all fail.
TEST_P(Spheres, ReturnTouchingNonTriggersInIdOrder) {
    const SphereCase& c = GetParam();
    EXPECT_EQ(Names(Physics().OverlapSphere(c.center, c.radius, c.mask)), c.expected);
}

// The numbers sit close to the limits. A sphere of radius 0.5 at height 0.55 stays 0.05 above the
// floor and misses, while one at x = 4.3 reaches 4.8 and so cuts into the wall's face at 4.5. The
// crate rows use a sphere whose lowest point is 0.9, so with all layers asked for the floor still
// stays out of the result.
INSTANTIATE_TEST_SUITE_P(
    Table, Spheres,
    ::testing::Values(SphereCase{"InsideTriggerOnly", {2, 1, 0}, 0.4f, All, {}},
                      SphereCase{"OnTheFloor", {1, 0, 1}, 0.5f, Default, {"Floor"}},
                      SphereCase{"NearMissIsNotAHit", {1, 0.55f, 1}, 0.5f, Default, {}},
                      SphereCase{"AgainstTheWall", {4.3f, 2, 0}, 0.5f, Default, {"Wall"}},
                      SphereCase{"FloorAndBall", {0, 1, 5}, 1.2f, Default, {"Floor", "Ball"}},
                      SphereCase{"BallLayerOnly", {0, 1, 5}, 1.2f, Layer(31), {"Ball"}},
                      SphereCase{"Layer2HiddenByDefault", {0, 1.5f, -5}, 0.6f, Default, {}},
                      SphereCase{"Layer2WhenAsked", {0, 1.5f, -5}, 0.6f, All, {"Crate"}},
                      SphereCase{"Empty", {0, 10, 0}, 1.0f, All, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryWorld, QueriesSeeObjectsMovedSinceTheLastStep) {
    SceneObject& wall = *scene.Find("Wall");
    wall.GetTransform().SetPosition({3, 2, 0});  // no step in between
    RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({0, 1, 0}, {1, 0, 0}, Inf, Default, hit));
    // With its centre moved to x = 3, the wall's near face is at 2.5; the old position would give
    // 4.5.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_EQ(Names(Physics().OverlapSphere({3, 2, 0}, 0.2f)), std::vector<std::string>{"Wall"});
}

// The batch must answer every ray as Raycast would, and like Raycast see
// objects moved since the last step.
TEST_F(QueryWorld, RaycastEachAnswersEveryRayAsRaycastDoes) {
    scene.Find("Wall")->GetTransform().SetPosition({3, 2, 0});  // no step in between
    const glm::vec3 origin{0, 1, 0};
    // The list mixes hits, misses, a direction of zero length and one that is not normalised, so
    // results must stay at the index of their own ray even when earlier rays find nothing.
    const std::vector<glm::vec3> directions{{1, 0, 0}, {0, 0, 1}, {0, 0, -1},
                                            {0, 0, 0}, {3, 0, 3}, {-1, 0, 0}};
    for (std::uint32_t mask : {Default, All, Layer(31)}) {
        SCOPED_TRACE(mask);
        std::vector<RaycastHit> hits(9);  // a longer list is cut to one per ray
        int hitCount = Physics().RaycastEach(origin, directions, Inf, mask, hits);
        ASSERT_EQ(hits.size(), directions.size());
        int expectedHits = 0;
        for (std::size_t i = 0; i < directions.size(); ++i) {
            SCOPED_TRACE(i);
            RaycastHit one;
            bool found = Physics().Raycast(origin, directions[i], Inf, mask, one);
            expectedHits += found ? 1 : 0;
            // A ray that misses must leave a null collider in its slot, as that is how the caller
            // tells hits from misses.
            ASSERT_EQ(hits[i].collider != nullptr, found);
            if (!found) continue;
            EXPECT_EQ(hits[i].collider, one.collider);
            EXPECT_NEAR(hits[i].distance, one.distance, 1e-5f);
            EXPECT_NEAR(glm::distance(hits[i].point, one.point), 0.0f, 1e-5f);
            EXPECT_NEAR(glm::distance(hits[i].normal, one.normal), 0.0f, 1e-5f);
        }
        EXPECT_EQ(hitCount, expectedHits);
    }
    std::vector<RaycastHit> hits;
    // With the default layers three of the six rays hit: straight and diagonal to the wall, and
    // one to the ball. The crate's layer is hidden, the zero direction finds nothing and nothing
    // stands along -X.
    ASSERT_EQ(Physics().RaycastEach(origin, directions, Inf, Default, hits), 3);
    EXPECT_EQ(hits[0].collider->GetSceneObject().Name(), "Wall");
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
    EXPECT_EQ(hits[1].collider->GetSceneObject().Name(), "Ball");
    // The diagonal {3, 0, 3} meets the moved wall's face at x = 2.5, z = 2.5.
    EXPECT_EQ(hits[4].collider->GetSceneObject().Name(), "Wall");
    // Too short, a zero length and a point that is not finite find nothing.
    EXPECT_EQ(Physics().RaycastEach(origin, directions, 1.0f, All, hits), 0);
    EXPECT_EQ(Physics().RaycastEach(origin, directions, 0.0f, All, hits), 0);
    EXPECT_EQ(Physics().RaycastEach({NAN, 1, 0}, directions, Inf, All, hits), 0);
    // Even when nothing is found, the list keeps one entry per ray.
    EXPECT_EQ(hits.size(), directions.size());
}

// The query world with a backstop behind the wall (x = 7.5..8.5) and, along
// -x, an object with two colliders (a 3 m box holding a ball) whose child
// has a box of its own at x = -6.
class LeaveOutWorld : public QueryWorld {
protected:
    void SetUp() override {
        // The base world has to be built explicitly, because this override replaces its SetUp.
        QueryWorld::SetUp();
        Box("Backstop", {8, 2, 0}, {1, 4, 10});
        SceneObject& twin = Box("Twin", {-3, 1, 0}, {3, 1, 1});
        // The ball lies wholly inside the box, so a ray from outside can reach it only if the box
        // alone is left out.
        With<SphereCollider>(twin).SetRadius(0.5f);
        SceneObject& child = Object("TwinChild", {-6, 1, 0}, 0, &twin.GetTransform());
        With<BoxCollider>(child).SetSize({1, 1, 1});
        Frames(1);
    }
};

// One ray, the object it should ignore, and the answers with and without ignoring it. leaveOut is
// a path for scene.Find, so a child is written as Twin/TwinChild.
struct LeaveOutCase {
    const char* name;
    glm::vec3 origin, direction;
    const char* leaveOut;  // nullptr: leave nothing out
    const char* expected;  // nullptr: no hit
    float distance;
    const char* plain;  // what the same ray hits leaving nothing out
};

class LeaveOutRays : public LeaveOutWorld, public ::testing::WithParamInterface<LeaveOutCase> {};

// Asks with an object left out first and then repeats the ray without, so a left out object that
// lingered in the world's state would show up in the second answer.
TEST_P(LeaveOutRays, NeverHitTheLeftOutObjectsCollidersButWhatLiesBehind) {
    const LeaveOutCase& c = GetParam();
    SceneObject* leaveOut = c.leaveOut ? scene.Find(c.leaveOut) : nullptr;
    // A name that Find cannot resolve would otherwise run as a case that leaves nothing out, and
    // might pass for the wrong reason.
    ASSERT_EQ(leaveOut != nullptr, c.leaveOut != nullptr);
    const std::vector<glm::vec3> directions{c.direction};
    std::vector<RaycastHit> hits;
    int hitCount = Physics().RaycastEach(c.origin, directions, Inf, Default, leaveOut, hits);
    ASSERT_EQ(hits.size(), 1u);
    if (!c.expected) {
        EXPECT_EQ(hitCount, 0);
        EXPECT_EQ(hits[0].collider, nullptr);
    } else {
        ASSERT_EQ(hitCount, 1);
        EXPECT_EQ(hits[0].collider->GetSceneObject().Name(), c.expected);
        EXPECT_NEAR(hits[0].distance, c.distance, 1e-3f);
    }
    // The queries that leave nothing out, run after it, are unchanged.
    RaycastHit one;
    ASSERT_TRUE(Physics().Raycast(c.origin, c.direction, Inf, Default, one));
    EXPECT_EQ(one.collider->GetSceneObject().Name(), c.plain);
    std::vector<RaycastHit> plain;
    ASSERT_EQ(Physics().RaycastEach(c.origin, directions, Inf, Default, plain), 1);
    EXPECT_EQ(plain[0].collider, one.collider);
}

// Leaving out Twin must skip its box at 1.5 and also the ball inside it, whose surface is at 2.5;
// only then is the child's face at 5.5 the first hit. Leaving out the child does not affect its
// parent. The rays that start at x = 5 begin inside the wall, which they do not report, and meet
// the backstop 7.5 - 5 = 2.5 further on.
INSTANTIATE_TEST_SUITE_P(
    Table, LeaveOutRays,
    ::testing::Values(
        LeaveOutCase{"NothingLeftOut", {0, 1, 0}, {1, 0, 0}, nullptr, "Wall", 4.5f, "Wall"},
        LeaveOutCase{
            "WallLeftOutBackstopHit", {0, 1, 0}, {1, 0, 0}, "Wall", "Backstop", 7.5f, "Wall"},
        LeaveOutCase{"AnotherObjectLeftOut", {0, 1, 0}, {1, 0, 0}, "Ball", "Wall", 4.5f, "Wall"},
        LeaveOutCase{
            "NothingLeftOutTheBoxFirst", {0, 1, 0}, {-1, 0, 0}, nullptr, "Twin", 1.5f, "Twin"},
        // Both of the object's colliders go, its child's stays.
        LeaveOutCase{
            "ObjectLeftOutChildHit", {0, 1, 0}, {-1, 0, 0}, "Twin", "TwinChild", 5.5f, "Twin"},
        LeaveOutCase{
            "ChildLeftOutObjectHit", {0, 1, 0}, {-1, 0, 0}, "Twin/TwinChild", "Twin", 1.5f, "Twin"},
        LeaveOutCase{
            "LastObjectLeftOutNothingHit", {0, 1, 0}, {0, 0, 1}, "Ball", nullptr, 0, "Ball"},
        // A ray from inside a collider finds the same with it left out or not.
        LeaveOutCase{
            "FromInsideLeftOut", {5, 1, 0}, {1, 0, 0}, "Wall", "Backstop", 2.5f, "Backstop"},
        LeaveOutCase{
            "FromInsideNotLeftOut", {5, 1, 0}, {1, 0, 0}, nullptr, "Backstop", 2.5f, "Backstop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, OverlapOrderIsStableAndFollowsIds) {
    // Made in a scrambled spatial order: the result follows creation.
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        float x = static_cast<float>((i * 7) % 6) * 0.3f - 0.75f;
        std::string name = "Ball" + std::to_string(i);
        Ball(name, {x, 0, 0}, 0.2f);
        expected.push_back(name);
    }
    Frames(1);
    // The sphere covers all six balls, so only their order in the result is in question.
    auto first = Names(Physics().OverlapSphere({0, 0, 0}, 2.0f));
    EXPECT_EQ(first, expected);
    Frames(10);
    EXPECT_EQ(Names(Physics().OverlapSphere({0, 0, 0}, 2.0f)), first);

    // Removing one and adding a new one: the newcomer comes last, ids are
    // never reused.
    scene.DestroyNow(*scene.Find("Ball2"));
    Ball("Newcomer", {0, 0, 0}, 0.2f);
    // Index 2 is Ball2, because names were added in the order of i.
    expected.erase(expected.begin() + 2);
    expected.push_back("Newcomer");
    EXPECT_EQ(Names(Physics().OverlapSphere({0, 0, 0}, 2.0f)), expected);
}

TEST_F(PhysicsTest, CollidersFollowTheLossyScale) {
    SceneObject& parent = Object("Parent", {0, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& child = Object("Crate", {0, 0, 0}, 0, &parent.GetTransform());
    child.AddComponent<BoxCollider>();  // 1 x 1 x 1, scaled to 2
    Frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics().Raycast({-5, 0, 0}, {1, 0, 0}, Inf, Default, hit));
    // The box is 1 wide and its parent scales it by 2, so its half width is 1 and the near face
    // lies at x = -1.
    EXPECT_NEAR(hit.point.x, -1.0f, 1e-3f);

    // Scaled from nothing up, the way spawners appear.
    parent.GetTransform().SetLocalScale({0, 0, 0});
    Frames(2);
    EXPECT_FALSE(Physics().Raycast({-5, 0.3f, 0}, {1, 0, 0}, Inf, Default, hit));
    parent.GetTransform().SetLocalScale({4, 4, 4});
    Frames(2);
    ASSERT_TRUE(Physics().Raycast({-5, 0, 0}, {1, 0, 0}, Inf, Default, hit));
    EXPECT_NEAR(hit.point.x, -2.0f, 1e-3f);
}

// make sets up a faulty collider on an inactive object. It is a plain function pointer, so the
// lambdas in the table cannot capture anything.
struct BadShapeCase {
    const char* name;
    void (*make)(SceneObject&);
    const char* message;  // part of the logged error
};

class BadShapes : public PhysicsTest, public ::testing::WithParamInterface<BadShapeCase> {};

// Each faulty shape must be reported once, with the object's name in brackets, and must not be
// counted among the colliders. The frames after activation would reveal an error that repeats on
// each step.
TEST_P(BadShapes, LogOneErrorAndStayOutOfTheWorld) {
    std::vector<std::string> errors;
    int listener =
        Log::AddListener([&](Log::Level level, std::string_view module, std::string_view text) {
            if (level == Log::Level::Error)
                errors.push_back(std::string(module) + ": " + std::string(text));
        });
    SceneObject& o = scene.CreateObject("Broken");
    // Kept inactive while the shape is set up, so the collider tries to join only when its faulty
    // values are in place.
    o.SetActive(false);
    GetParam().make(o);
    o.SetActive(true);
    Frames(2);
    // The listener writes to the local errors vector, so it must be removed before the assertion
    // below, which can leave the function early.
    Log::RemoveListener(listener);
    // Later lines read errors[0], so an empty list has to stop the test here.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[Broken]"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
    EXPECT_EQ(Physics().ColliderCount(), 0u);
}

// Messages are matched as parts of the logged text. In IndexOutOfRange the three vertices allow
// indices 0 to 2, so the 3 in position 2 is named in the error; PartialTriangle gives two indices
// where a triangle needs three.
INSTANTIATE_TEST_SUITE_P(
    Table, BadShapes,
    ::testing::Values(
        BadShapeCase{"UnknownPrimitive",
                     [](SceneObject& o) { o.AddComponent<MeshCollider>().SetMesh("teapot"); },
                     "unknown primitive 'teapot'"},
        BadShapeCase{"IndexOutOfRange",
                     [](SceneObject& o) {
                         o.AddComponent<MeshCollider>().SetTriangles(
                             {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3});
                     },
                     "indices[2]: 3 is outside the 3 vertices"},
        BadShapeCase{"PartialTriangle",
                     [](SceneObject& o) {
                         o.AddComponent<MeshCollider>().SetTriangles(
                             {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1});
                     },
                     "three per triangle"},
        BadShapeCase{"NoTriangles", [](SceneObject& o) { o.AddComponent<MeshCollider>(); },
                     "no triangles"},
        BadShapeCase{"NegativeBox",
                     [](SceneObject& o) {
                         o.AddComponent<BoxCollider>().SetSize({1, -1, 1});
                     },
                     "BoxCollider.size"},
        BadShapeCase{"ZeroSphere",
                     [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0); },
                     "SphereCollider.radius"},
        BadShapeCase{"CapsuleAxis",
                     [](SceneObject& o) { o.AddComponent<CapsuleCollider>().SetDirection(3); },
                     "CapsuleCollider.direction"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Platform::Testing
