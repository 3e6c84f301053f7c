#include <gtest/gtest.h>

#include "platform/assets/Template.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

// Counts its lifecycle calls and keeps a value the game would set.
class PooledCounter : public Component {
public:
    int created = 0;
    int enabled = 0;
    int disabled = 0;
    int Hits = 0;
    glm::vec3 positionAtEnable{0.0f};
    void OnCreate() override { ++created; }
    void OnEnable() override {
        ++enabled;
        positionAtEnable = GetTransform().Position();
    }
    void OnDisable() override { ++disabled; }
    void VisitFields(FieldVisitor& v) override { v.Field("Hits", Hits); }
};
PLATFORM_REGISTER_COMPONENT(PooledCounter)

const glm::quat NoRotation(1.0f, 0.0f, 0.0f, 0.0f);

class ObjectPoolTest : public ::testing::Test {
protected:
    Scene scene{"Pool"};
    ObjectPool& pool = scene.GetService<ObjectPool>();
    Template ball{
        "Templates/TestBall.json",
        nlohmann::json::parse(R"({"name": "Ball", "components": [{"type": "PooledCounter"}]})")};
    Template other{
        "Templates/TestOther.json",
        nlohmann::json::parse(R"({"name": "Other", "components": [{"type": "PooledCounter"}]})")};
};

TEST_F(ObjectPoolTest, ReusedObjectKeepsStateAndRunsOnCreateOnce) {
    SceneObject& first = pool.Spawn(ball, {1, 2, 3}, NoRotation);
    auto* counter = first.GetComponent<PooledCounter>();
    ASSERT_NE(counter, nullptr);
    counter->Hits = 7;
    pool.Despawn(first);
    EXPECT_FALSE(first.ActiveSelf());

    SceneObject& second = pool.Spawn(ball, {4, 5, 6}, NoRotation);
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(second.ActiveInHierarchy());
    EXPECT_EQ(counter->Hits, 7);
    EXPECT_EQ(counter->created, 1);
    EXPECT_EQ(counter->enabled, 2);
    EXPECT_EQ(counter->disabled, 1);
    // The pose is set before the object wakes.
    EXPECT_EQ(counter->positionAtEnable, glm::vec3(4, 5, 6));
}

TEST_F(ObjectPoolTest, TemplatesHaveTheirOwnObjects) {
    SceneObject& a = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    pool.Despawn(a);
    SceneObject& b = pool.Spawn(other, {0, 0, 0}, NoRotation);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(pool.CountInactive(ball), 1u);
    // With the only pooled ball out, another spawn builds a fresh one.
    SceneObject& c = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    SceneObject& d = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    EXPECT_EQ(&c, &a);
    EXPECT_NE(&d, &a);
}

TEST_F(ObjectPoolTest, DespawnUnparentsAndIsIdempotent) {
    SceneObject& hand = scene.CreateObject("Hand");
    hand.GetTransform().SetPosition({0, 1, 0});
    SceneObject& held = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    held.GetTransform().SetParent(&hand.GetTransform(), false);
    pool.Despawn(held);
    pool.Despawn(held);
    EXPECT_EQ(held.GetTransform().Parent(), nullptr);
    EXPECT_EQ(pool.CountInactive(ball), 1u);
    EXPECT_EQ(held.GetComponent<PooledCounter>()->disabled, 1);
    // Twice despawned must not hand the same object out twice.
    SceneObject& a = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    SceneObject& b = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    EXPECT_NE(&a, &b);
}

TEST_F(ObjectPoolTest, DestroyedObjectsAreNeverReused) {
    SceneObject& doomed = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    pool.Despawn(doomed);
    scene.DestroyNow(doomed);
    pool.Despawn(doomed);  // harmless
    EXPECT_EQ(pool.CountInactive(ball), 0u);
    SceneObject& fresh = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    EXPECT_FALSE(fresh.IsDestroyed());
    EXPECT_TRUE(fresh.ActiveInHierarchy());

    // Destroyed while out (a lying ball whose spawner was replaced).
    scene.Destroy(fresh);
    scene.Frame(0.1f);
    SceneObject& again = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    EXPECT_TRUE(again.ActiveInHierarchy());
}

TEST_F(ObjectPoolTest, ForeignObjectIsDeactivatedWithAWarningButNotReused) {
    SceneObject& stray = scene.CreateObject("Stray");
    int warnings = 0;
    int listener =
        Log::AddListener([&](Log::Level level, std::string_view module, std::string_view) {
            if (level == Log::Level::Warning && module == "pool") ++warnings;
        });
    pool.Despawn(stray);
    Log::RemoveListener(listener);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(stray.ActiveSelf());
    EXPECT_NE(&pool.Spawn(ball, {0, 0, 0}, NoRotation), &stray);
}

}  // namespace
}  // namespace Platform
