/*
 * Runs particle effects through their life: start, emission, stop, death of the last particle and,
 * where asked for, removal of the object. Time passes either by Simulate on one effect or by scene
 * frames, which also carry out removal. An effect added to an active object plays at once with its
 * default settings. Tests that need other settings therefore configure it on an inactive object,
 * or call Play again after setting the fields. Where an object may be removed, a Ref tells whether
 * it is still there.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/render/PaintSurface.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Scene.h"

using namespace Platform;

namespace {
// The object is active, so the effect has already played by the time the caller gets it; fields
// set afterwards do not change that first burst. The scene owns the effect, so the reference must
// not outlive it.
ParticleEffect& MakeEffect(Scene& scene, glm::vec3 at = glm::vec3(0.0f)) {
    SceneObject& o = scene.CreateObject("Splash");
    o.GetTransform().SetPosition(at);
    auto& e = o.AddComponent<ParticleEffect>();
    return e;
}
}  // namespace

TEST(ParticleEffectTest, PlayOnAwakeBurstsThenFinishesAndRemovesItsObject) {
    Scene scene;
    SceneObject& o = scene.CreateObject("Splash");
    o.SetActive(false);
    auto& e = o.AddComponent<ParticleEffect>();
    e.burstCount = 12;
    e.startLifetime = 0.5f;
    e.destroyOnFinish = true;
    e.SetStartColor(Color(0, 0, 1, 1));
    // Activation starts the burst, so all the settings above have to come first.
    o.SetActive(true);
    ASSERT_EQ(e.Particles().size(), 12u);
    EXPECT_EQ(e.Particles()[0].color, Color(0, 0, 1, 1));
    Ref<SceneObject> ref(&o);
    // The loop allows 1.5 seconds for particles that live 0.5 and ends as soon as the object is
    // gone. From then on e refers to a removed component and must not be used.
    for (int i = 0; i < 90 && ref; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ref) << "a finished effect with destroyOnFinish removes its object";
}

TEST(ParticleEffectTest, SameSeedAndPlaceGiveTheSameParticles) {
    Scene a, b;
    auto& ea = MakeEffect(a, {1, 2, 3});
    auto& eb = MakeEffect(b, {1, 2, 3});
    for (int i = 0; i < 10; ++i) {
        ea.Simulate(0.02f);
        eb.Simulate(0.02f);
    }
    ASSERT_EQ(ea.Particles().size(), eb.Particles().size());
    // Positions are compared exactly: two effects with the same seed, place and steps may not
    // drift apart at all.
    for (std::size_t i = 0; i < ea.Particles().size(); ++i)
        EXPECT_EQ(ea.Particles()[i].position, eb.Particles()[i].position);
    auto& elsewhere = MakeEffect(a, {4, 2, 3});
    EXPECT_NE(elsewhere.Particles()[0].velocity, ea.Particles()[0].velocity);
}

TEST(ParticleEffectTest, StopEndsEmissionButLiveParticlesFinish) {
    Scene scene;
    auto& e = MakeEffect(scene);
    e.looping = true;
    e.rateOverTime = 100.0f;
    e.Simulate(0.1f);
    e.Stop();
    // An effect counts as playing while it has live particles, even though it no longer emits.
    EXPECT_TRUE(e.IsPlaying());
    EXPECT_FALSE(e.IsEmitting());
    std::size_t before = e.Particles().size();
    e.Simulate(0.1f);
    EXPECT_LE(e.Particles().size(), before);
    // Long enough for the particles still alive to run out.
    e.Simulate(5.0f);
    EXPECT_FALSE(e.IsPlaying());
}

TEST(ParticleEffectTest, LiveParticlesAreCapped) {
    Scene scene;
    auto& e = MakeEffect(scene);
    e.maxParticles = 30;
    e.rateOverTime = 1000.0f;
    e.looping = true;
    // Particles outlive the simulated second, so the count is held down by the cap alone: a rate
    // of 1000 would otherwise give about a thousand.
    e.startLifetime = 10.0f;
    e.Play();
    e.Simulate(1.0f);
    EXPECT_EQ(e.Particles().size(), 30u);
}

TEST(ParticleEffectTest, ADeactivatedEffectComesBackWithoutItsOldParticles) {
    struct Case {
        bool playOnAwake;
        std::size_t expected;  // particles right after reactivation
    };
    for (const Case c : {Case{false, 0u}, Case{true, 5u}}) {
        Scene scene;
        auto& e = MakeEffect(scene);
        e.playOnAwake = c.playOnAwake;
        e.destroyOnFinish = true;
        e.burstCount = 5;
        e.startLifetime = 5.0f;
        // Creation has already played the effect with its defaults. Clearing those particles first
        // leaves just the burst of 5 from the Play below.
        e.Clear();
        e.Play();
        scene.Frame(1.0f / 60.0f);
        Ref<SceneObject> object(&e.GetSceneObject());
        object->SetActive(false);
        // Moved while inactive, so particles kept from before would still be near x = 0 and show
        // up in the position check.
        object->GetTransform().SetPosition({10, 0, 0});
        object->SetActive(true);
        EXPECT_EQ(e.Particles().size(), c.expected) << "playOnAwake " << c.playOnAwake;
        for (const Particle& p : e.Particles())
            EXPECT_NEAR(p.position.x, 10.0f, 0.5f) << "born where it is now";
        // With playOnAwake off, the effect now has no particles and destroyOnFinish set, which
        // looks much like a finished effect. The object must survive the frame.
        scene.Frame(1.0f / 60.0f);
        EXPECT_TRUE(object) << "an interrupted effect is not taken for a finished one";
    }
}

// An effect waiting to be played stays as it is frame after frame (its
// object kept, nothing emitted) until it plays; one whose last particles
// another component takes once its emission is over (a painter absorbing
// them) still finishes and removes its object; one played without
// destroyOnFinish stays once it is done.
TEST(ParticleEffectTest, AWaitingEffectStaysUntilPlayedAndAnEmptiedOneStillFinishes) {
    struct Case {
        const char* name;
        bool destroyOnFinish;
        bool play;           // played once the wait is over
        bool takeParticles;  // its particles taken once emission is over
        bool removed;        // its object gone at the end
    };
    const Case cases[] = {
        {"waits, never played", true, false, false, false},
        {"waits, then plays and finishes", true, true, false, true},
        {"last particles taken away", true, true, true, true},
        {"finishes without destroyOnFinish", false, true, false, false},
    };
    for (const Case& c : cases) {
        Scene scene;
        SceneObject& o = scene.CreateObject("Splash");
        o.SetActive(false);
        auto& e = o.AddComponent<ParticleEffect>();
        e.playOnAwake = false;
        e.destroyOnFinish = c.destroyOnFinish;
        e.duration = 0.1f;
        e.burstCount = 6;
        // Taken particles get a long life, so that the effect ends because they were removed and
        // not because they expired.
        e.startLifetime = c.takeParticles ? 5.0f : 0.3f;
        o.SetActive(true);
        Ref<SceneObject> ref(&o);
        // Half a second of waiting, five times the effect's duration, to show that time spent
        // unplayed does not count towards finishing.
        for (int i = 0; i < 30; ++i) scene.Frame(1.0f / 60.0f);
        ASSERT_TRUE(ref) << c.name;
        EXPECT_FALSE(e.IsPlaying()) << c.name;
        if (c.play) {
            e.Play();
            EXPECT_EQ(e.Particles().size(), 6u) << c.name;
            // Emission lasts 0.1 seconds, about 6 frames; the limit of 30 keeps the loop from
            // hanging if it never ends.
            for (int i = 0; i < 30 && e.IsEmitting(); ++i) scene.Frame(1.0f / 60.0f);
            ASSERT_FALSE(e.IsEmitting()) << c.name;
            if (c.takeParticles) {
                ASSERT_TRUE(ref) << c.name << ": its particles still live";
                e.MutableParticles().clear();
                scene.Frame(1.0f / 60.0f);
                EXPECT_FALSE(ref) << c.name << ": finished at the next frame";
            }
        }
        for (int i = 0; i < 90 && ref; ++i) scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(!ref, c.removed) << c.name;
        // The effect is removed along with its object, so it may be asked only while the object is
        // still there.
        if (ref) {
            EXPECT_FALSE(e.IsPlaying()) << c.name;
        }
    }
}

// Without a window (EffectsUndrawn) a looping effect that only shows is not
// simulated; one beside a painter (its particles become paint), one that
// removes its object when done, and every effect with a window, run as
// ever.
TEST(ParticleEffectTest, UndrawnOnlyTheLoopingEffectsThatOnlyShowAreSkipped) {
    struct Case {
        const char* name;
        bool looping;
        bool destroyOnFinish;
        bool painter;
        bool drawn;
        bool simulated;  // it holds particles after a while
    };
    const Case cases[] = {
        {"a trail, drawn", true, false, false, true, true},
        {"a trail, undrawn", true, false, false, false, false},
        {"a looping effect beside a painter, undrawn", true, false, true, false, true},
        {"a looping effect that ends its object, undrawn", true, true, false, false, true},
        {"a burst, undrawn", false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // The guard turns drawing off for as long as it exists. It is declared before the scene,
        // so it outlasts the scene and is released at the end of each case, before the next one
        // starts.
        std::optional<EffectsUndrawn> undrawn;
        if (!c.drawn) undrawn.emplace();
        Scene scene;
        SceneObject& o = scene.CreateObject("Trail");
        o.GetTransform().SetPosition({0, 5, 0});  // far above any surface
        o.SetActive(false);
        auto& e = o.AddComponent<ParticleEffect>();
        e.looping = c.looping;
        e.destroyOnFinish = c.destroyOnFinish;
        e.burstCount = 4;
        e.rateOverTime = 30.0f;
        e.duration = 0.5f;
        e.startLifetime = 2.0f;
        e.gravity = 0.0f;
        if (c.painter) o.AddComponent<ParticlePainter>();
        o.SetActive(true);
        // A third of a second, shorter than both the duration and the particle lifetime, so an
        // effect that was simulated still holds particles. The skipped trail must be empty,
        // without even its burst of 4.
        for (int i = 0; i < 20; ++i) scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(!e.Particles().empty(), c.simulated) << c.name;
    }
    EXPECT_TRUE(ParticleEffect::Drawn()) << "drawn again once the run without a window ends";
}
