/*
 * Checks that the live particles of a ParticleEffect reach the shader through the property block
 * on the ParticleRenderer. Place fills the effect by hand, scene.Frame lets the manager copy the
 * particles over, and Value reads the entries back from the renderer, so a block that was filled
 * but not attached fails too. A frame has to run between Place and Value, because the arrays
 * change during the frame. The last test builds its own scene, since it needs an effect without a
 * renderer.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "effects/MetaballParticleManager.h"
#include "platform/scene/Scene.h"
#include "support/TestSupport.h"

using namespace Platform;
using Arena::MetaballParticleManager;

namespace {

// A particle effect with its renderer and the manager beside it, holding
// `count` particles placed by hand (nothing emitted, nothing moving).
struct MetaballParticles : ::testing::Test {
    Scene scene;
    SceneObject* object = nullptr;
    ParticleEffect* effect = nullptr;
    ParticleRenderer* particleRenderer = nullptr;
    MetaballParticleManager* manager = nullptr;

    void SetUp() override {
        object = &scene.CreateObject("Splash");
        effect = &object->AddComponent<ParticleEffect>();
        effect->Clear();  // nothing of the burst it played when added
        effect->gravity = 0.0f;
        particleRenderer = &object->AddComponent<ParticleRenderer>();
        particleRenderer->material.shader = "Effects/MetaballParticles";
        manager = &object->AddComponent<MetaballParticleManager>();
    }
    // Index i shows up in both position and size, so a swapped or shifted entry is noticed. The
    // huge lifetime keeps particles from expiring while frames run.
    void Place(int count) {
        auto& particles = effect->MutableParticles();
        particles.clear();
        for (int i = 0; i < count; ++i) {
            Particle p;
            p.position = {static_cast<float>(i), 1.0f, -static_cast<float>(i)};
            p.size = 0.1f + 0.001f * static_cast<float>(i);
            p.lifetime = 1e6f;
            particles.push_back(p);
        }
    }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns a
    // reference. The static empty entry gives that reference something to point at when the block
    // or the name is absent.
    const ShaderProperties::Entry& Value(std::string_view name) {
        const ShaderProperties* block = particleRenderer->GetPropertyBlock();
        EXPECT_NE(block, nullptr);
        static const ShaderProperties::Entry none;
        const ShaderProperties::Entry* e = block ? block->Find(name) : nullptr;
        EXPECT_NE(e, nullptr) << name;
        return e ? *e : none;
    }
};

}  // namespace

TEST_F(MetaballParticles, ShaderGetsTheLiveParticlesUpToTheArraysCapacity) {
    struct Case {
        int live, handed;
    };
    // More than 256: the count the shader reads stays within the arrays.
    const Case cases[] = {{0, 0}, {3, 3}, {256, 256}, {300, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} live", c.live));
        Place(c.live);
        scene.Frame(1 / 60.f);
        EXPECT_EQ(manager->NumParticles(), c.live);
        EXPECT_EQ(Value("_NumParticles").intValue, c.handed);
        const auto& positions = Value("_ParticlesPos").vectors;
        const auto& sizes = Value("_ParticlesSize").floats;
        // ASSERT, because the loop below indexes both arrays up to c.handed.
        ASSERT_EQ(positions.size(), static_cast<std::size_t>(c.handed));
        ASSERT_EQ(sizes.size(), static_cast<std::size_t>(c.handed));
        for (int i = 0; i < c.handed; ++i) {
            const Particle& p = effect->Particles()[static_cast<std::size_t>(i)];
            ASSERT_EQ(positions[static_cast<std::size_t>(i)], glm::vec4(p.position, 0.0f)) << i;
            ASSERT_EQ(sizes[static_cast<std::size_t>(i)], p.size) << i;
        }
    }
}

TEST_F(MetaballParticles, BlockIsAttachedWhileEnabledAndDroppedWhenDisabled) {
    Place(5);
    scene.Frame(1 / 60.f);
    // Compares addresses: the renderer holds the manager's own block, not an equal copy.
    EXPECT_EQ(particleRenderer->GetPropertyBlock(), manager->PropertyBlock());
    manager->SetEnabled(false);
    EXPECT_EQ(particleRenderer->GetPropertyBlock(), nullptr);
    EXPECT_EQ(manager->PropertyBlock(), nullptr);
    scene.Frame(1 / 60.f);
    EXPECT_EQ(particleRenderer->GetPropertyBlock(), nullptr) << "nothing handed over while off";
    // Enabled again, the shader starts from no particles until the next frame.
    manager->SetEnabled(true);
    EXPECT_EQ(Value("_NumParticles").intValue, 0);
    scene.Frame(1 / 60.f);
    EXPECT_EQ(Value("_NumParticles").intValue, 5);
}

TEST_F(MetaballParticles, SteadyFramesReuseTheArrays) {
    Place(200);
    scene.Frame(1 / 60.f);
    // The address of the storage is kept, not its contents. Going from 200 to 150 particles fits
    // what is already allocated, so the same address means that no new array was made.
    const glm::vec4* before = Value("_ParticlesPos").vectors.data();
    Place(150);
    scene.Frame(1 / 60.f);
    EXPECT_EQ(Value("_ParticlesPos").vectors.data(), before);
}

TEST(MetaballParticleManagerAlone, EffectWithoutRendererIsOneErrorNamingTheObject) {
    TestSupport::LogCapture log;
    Scene scene;
    SceneObject& object = scene.CreateObject("Trail");
    object.AddComponent<ParticleEffect>();
    object.AddComponent<MetaballParticleManager>();
    scene.Frame(1 / 60.f);
    // A second frame meets the same problem again, yet the log must still hold a single error.
    scene.Frame(1 / 60.f);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("[Trail] MetaballParticleManager"), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("no ParticleRenderer"), std::string::npos);
}
