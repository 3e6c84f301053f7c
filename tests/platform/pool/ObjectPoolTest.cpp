#include <gtest/gtest.h>

#include "platform/assets/Template.h"
#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/ParticleEffect.h"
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

// Makes itself ready when the pool builds it ahead of play.
class PrewarmedPart : public Component, public Prewarmable {
public:
    int prewarmed = 0;
    int createdAfterPrewarm = -1;  // how many prewarms OnCreate saw
    void OnPrewarm() override { ++prewarmed; }
    void OnCreate() override { createdAfterPrewarm = prewarmed; }
};
PLATFORM_REGISTER_COMPONENT(PrewarmedPart)

// Notes, late in every frame, whether the object it watches is still there
// and awake.
class LateWatcher : public Component {
public:
    Ref<SceneObject> watched;
    int lastAwakeFrame = -1;
    int frame = 0;
    void LateUpdate() override {
        ++frame;
        if (watched && watched->ActiveInHierarchy()) lastAwakeFrame = frame;
    }
};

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

TEST_F(ObjectPoolTest, PrewarmedObjectsSleepUntilSpawnedThenWakeAsFreshOnes) {
    pool.Prewarm(ball, 2);
    EXPECT_EQ(pool.CountInactive(ball), 2u);
    EXPECT_TRUE(scene.FindAll<PooledCounter>().empty()) << "asleep: found by no search";
    scene.CreateObject("Later");
    SceneObject& woken = pool.Spawn(ball, {1, 2, 3}, NoRotation);
    auto* counter = woken.GetComponent<PooledCounter>();
    ASSERT_NE(counter, nullptr);
    // Nothing ran while it waited: created and enabled on its first spawn,
    // already where it was asked to be, last of the roots like a fresh one.
    EXPECT_EQ(counter->created, 1);
    EXPECT_EQ(counter->enabled, 1);
    EXPECT_EQ(counter->positionAtEnable, glm::vec3(1, 2, 3));
    EXPECT_EQ(scene.Roots().back().get(), &woken);
    EXPECT_TRUE(pool.IsSpawned(woken));
    EXPECT_EQ(pool.CountInactive(ball), 1u);
    // Asking for fewer than wait builds nothing.
    pool.Prewarm(ball, 1);
    EXPECT_EQ(pool.CountInactive(ball), 1u);
}

TEST_F(ObjectPoolTest, PrewarmPreparesEveryPartOnceBeforeItWakes) {
    Template rig{"Templates/TestRig.json", nlohmann::json::parse(R"({
        "name": "Rig", "components": [{"type": "PrewarmedPart"}, {"type": "PooledCounter"}],
        "children": [{"name": "Hand", "components": [{"type": "PrewarmedPart"}]}]})")};
    pool.Prewarm(rig, 2);
    SceneObject& woken = pool.Spawn(rig, {0, 0, 0}, NoRotation);
    ASSERT_EQ(woken.GetTransform().ChildCount(), 1);
    for (SceneObject* part : {&woken, &woken.GetTransform().GetChild(0).GetSceneObject()}) {
        SCOPED_TRACE(part->Name());
        auto* prepared = part->GetComponent<PrewarmedPart>();
        ASSERT_NE(prepared, nullptr);
        EXPECT_EQ(prepared->prewarmed, 1) << "once, when the pool built it";
        EXPECT_EQ(prepared->createdAfterPrewarm, 1) << "before it woke";
    }
    EXPECT_EQ(woken.GetComponent<PooledCounter>()->created, 1) << "the rest wakes as before";
    // A fresh instance, not built ahead, is not prewarmed.
    pool.Spawn(rig, {0, 0, 0}, NoRotation);
    SceneObject& fresh = pool.Spawn(rig, {0, 0, 0}, NoRotation);
    EXPECT_EQ(fresh.GetComponent<PrewarmedPart>()->prewarmed, 0);
}

TEST_F(ObjectPoolTest, DespawnedObjectsAreReusedBeforePrewarmedOnes) {
    SceneObject& used = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    used.GetComponent<PooledCounter>()->Hits = 3;
    pool.Despawn(used);
    pool.Prewarm(ball, 3);
    EXPECT_EQ(pool.CountInactive(ball), 3u) << "the despawned one counts towards the three";
    EXPECT_EQ(&pool.Spawn(ball, {0, 0, 0}, NoRotation), &used);
    SceneObject& next = pool.Spawn(ball, {0, 0, 0}, NoRotation);
    EXPECT_NE(&next, &used);
    EXPECT_EQ(next.GetComponent<PooledCounter>()->Hits, 0);
    EXPECT_EQ(pool.CountInactive(ball), 1u);
}

// A splash that ends by itself, spawned from the pool, beside the same splash
// instantiated the old way: both must look the same and end on the same
// frame; the pooled one comes back to be reused instead of being destroyed.
class PooledEffectTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60.0f;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("Effects");
    Template splash{"Templates/TestSplash.json", nlohmann::json::parse(R"({
        "name": "Splash",
        "components": [{"type": "ParticleEffect", "duration": 0.1, "burstCount": 12,
                        "startLifetime": 0.3, "maxParticles": 16, "destroyOnFinish": true,
                        "seed": 5}]})")};

    ObjectPool& Pool() { return scene->GetService<ObjectPool>(); }
    static ParticleEffect& EffectOf(SceneObject& o) { return *o.GetComponent<ParticleEffect>(); }
    // Frames until the object is gone or back in the pool (inactive).
    int FramesToEnd(SceneObject& object) {
        Ref<SceneObject> ref(&object);
        for (int frame = 1; frame <= 600; ++frame) {
            scene->Frame(Frame);
            if (!ref || !ref->ActiveSelf()) return frame;
        }
        return -1;
    }
};

TEST_F(PooledEffectTest, ASpawnedSplashPlaysLikeAFreshOneAndComesBackWhenItEnds) {
    const glm::vec3 at(2, 1, -3);
    SceneObject& fresh = scene->Instantiate(splash, at, NoRotation);
    SceneObject& pooled = Pool().Spawn(splash, at, NoRotation);
    ASSERT_EQ(EffectOf(pooled).Particles().size(), 12u) << "bursts when spawned";
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(EffectOf(pooled).Particles()[i].velocity,
                  EffectOf(fresh).Particles()[i].velocity);

    Ref<SceneObject> freshRef(&fresh);
    Ref<SceneObject> pooledRef(&pooled);
    int freshEnd = -1, pooledEnd = -1;
    for (int frame = 1; frame <= 600 && (freshEnd < 0 || pooledEnd < 0); ++frame) {
        scene->Frame(Frame);
        if (freshEnd < 0 && !freshRef) freshEnd = frame;
        if (pooledEnd < 0 && !pooled.ActiveSelf()) pooledEnd = frame;
    }
    ASSERT_GT(freshEnd, 0);
    EXPECT_EQ(pooledEnd, freshEnd) << "back in the pool on the frame a fresh one is destroyed";
    EXPECT_TRUE(pooledRef) << "kept, not destroyed";
    EXPECT_EQ(Pool().CountInactive(splash), 1u);
    EXPECT_FALSE(Pool().IsSpawned(pooled));
}

TEST_F(PooledEffectTest, ReuseTable) {
    // Spawned again after it ended, somewhere else: the same object, a full
    // new burst seeded from the new place (as a fresh splash there), and, with
    // Place::Last, last of the roots where a fresh instance would stand.
    struct Case {
        const char* name;
        ObjectPool::Place place;
        bool lastOfRoots;
    };
    const Case cases[] = {
        {"kept place", ObjectPool::Place::Kept, false},
        {"last place", ObjectPool::Place::Last, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<Scene>("Effects");
        SceneObject& first = Pool().Spawn(splash, {0, 0, 0}, NoRotation);
        const Particle* storage = EffectOf(first).Particles().data();
        ASSERT_GT(FramesToEnd(first), 0);
        scene->CreateObject("Later");  // a root made after the splash ended

        const glm::vec3 there(5, 0, 5);
        SceneObject& again = Pool().Spawn(splash, there, NoRotation, c.place);
        EXPECT_EQ(&again, &first);
        EXPECT_TRUE(again.ActiveInHierarchy());
        Scene reference;
        SceneObject& fresh = reference.Instantiate(splash, there, NoRotation);
        ASSERT_EQ(EffectOf(again).Particles().size(), EffectOf(fresh).Particles().size());
        for (std::size_t i = 0; i < EffectOf(fresh).Particles().size(); ++i)
            EXPECT_EQ(EffectOf(again).Particles()[i].position,
                      EffectOf(fresh).Particles()[i].position);
        EXPECT_EQ(EffectOf(again).Particles().data(), storage) << "the particle list is reused";
        EXPECT_EQ(scene->Roots().back().get() == &again, c.lastOfRoots);
        // It ends again, and again comes back.
        EXPECT_GT(FramesToEnd(again), 0);
        EXPECT_EQ(Pool().CountInactive(splash), 1u);
    }
}

TEST_F(PooledEffectTest, ASplashPlaysOutItsLastFrameAsADestroyedOneDid) {
    // Whoever looks at the splash later in the frame it ends (a LateUpdate,
    // the renderer) still finds it, as before a destroy took it at the end
    // of the frame; only then does it go back to the pool.
    struct Case {
        const char* name;
        bool pooled;
    };
    int lastAwake[2] = {-1, -1}, ended[2] = {-1, -1};
    for (const Case& c : {Case{"instantiated", false}, Case{"pooled", true}}) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<Scene>("Effects");
        SceneObject& splat = c.pooled ? Pool().Spawn(splash, {0, 0, 0}, NoRotation)
                                      : scene->Instantiate(splash, {0, 0, 0}, NoRotation);
        auto& watcher = scene->CreateObject("Watcher").AddComponent<LateWatcher>();
        watcher.watched = Ref<SceneObject>(&splat);
        ended[c.pooled] = FramesToEnd(splat);
        lastAwake[c.pooled] = watcher.lastAwakeFrame;
        ASSERT_GT(ended[c.pooled], 0);
    }
    EXPECT_EQ(ended[1], ended[0]);
    EXPECT_EQ(lastAwake[1], lastAwake[0]);
    EXPECT_EQ(lastAwake[1], ended[1]) << "awake through the frame it ended in";
}

TEST_F(PooledEffectTest, AnEffectNotFromThePoolIsStillDestroyed) {
    // A pool in the scene does not take in what it did not lend out.
    Pool();
    SceneObject& plain = scene->Instantiate(splash, {0, 0, 0}, NoRotation);
    Ref<SceneObject> ref(&plain);
    ASSERT_GT(FramesToEnd(plain), 0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Pool().CountInactive(splash), 0u);
}

TEST_F(PooledEffectTest, PooledSplashesEndWithTheirScene) {
    // Waiting in the pool or still playing, a splash belongs to its scene: a
    // new scene (a reload) builds its own.
    SceneObject& a = Pool().Spawn(splash, {0, 0, 0}, NoRotation);
    SceneObject& b = Pool().Spawn(splash, {1, 0, 0}, NoRotation);
    ASSERT_GT(FramesToEnd(b), 0);
    ASSERT_EQ(Pool().CountInactive(splash), 2u);
    Pool().Spawn(splash, {2, 0, 0}, NoRotation);  // one playing, one waiting
    Ref<SceneObject> refA(&a), refB(&b);
    scene = std::make_unique<Scene>("Reloaded");
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refB);
    EXPECT_EQ(Pool().CountInactive(splash), 0u);
    SceneObject& next = Pool().Spawn(splash, {0, 0, 0}, NoRotation);
    EXPECT_EQ(&next.GetScene(), scene.get());
    EXPECT_EQ(EffectOf(next).Particles().size(), 12u);
}

}  // namespace
}  // namespace Platform
