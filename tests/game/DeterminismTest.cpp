// A seeded world replays bit for bit: the engine's part of "the same seed
// plays the same match".
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "characters/UnitBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/services/Random.h"
namespace Arena {
namespace {

using namespace Platform;

// Positions of every character's bones after a seeded run: walking crowds,
// ragdolls falling and getting up.
std::vector<glm::vec3> SeededRun(std::uint64_t seed) {
    // Seeded before anything draws. Start positions, destinations and the choice of who falls all
    // come from this one generator, so adding or reordering a draw changes everything after it.
    Random::Seed(seed);
    Scene scene;
    SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.GetTransform().SetLocalScale({30, 1, 30});
    floor.AddComponent<BoxCollider>();
    floor.AddComponent<NavMeshSource>();
    scene.GetService<PhysicsWorld>().SetLayerCollision(12, 8, false);
    // Built once the floor's source is in place and before any agent is created.
    scene.GetService<Navigation>().Build();
    Template* unit = Resources::Load<Template>("Templates/Unit");
    std::vector<UnitBase*> units;
    for (int i = 0; i < 12; ++i) {
        // Braces fix the evaluation order from left to right, so x is drawn before z with every
        // compiler. Ordinary call arguments would not promise that.
        glm::vec3 at{Random::Range(-10.0f, 10.0f), 0, Random::Range(-10.0f, 10.0f)};
        units.push_back(
            scene.Instantiate(*unit, at, glm::quat(1, 0, 0, 0)).GetComponent<UnitBase>());
    }
    for (int frame = 0; frame < 240; ++frame) {
        for (UnitBase* u : units) {
            // Skipped agents draw nothing, so the number of draws depends on the simulation itself
            // and a tiny drift soon shows up as different destinations.
            if (!u->NavMeshAgent->IsActiveAndEnabled() || u->NavMeshAgent->hasPath()) continue;
            u->NavMeshAgent->SetDestination(
                {Random::Range(-12.0f, 12.0f), 0, Random::Range(-12.0f, 12.0f)});
            u->Animator->SetFloat("Move", 1.0f);
        }
        if (frame == 60 || frame == 150) {
            UnitBase* u =
                units[static_cast<std::size_t>(Random::Range(0, static_cast<int>(units.size())))];
            // Toggles the chosen unit: falling switches off animator and agent and hands the bones
            // to physics, getting up reverses all three. If both frames pick the same unit, it
            // falls at 60 and rises at 150.
            bool fallen = !u->Fallen;
            u->Fallen = fallen;
            u->Animator->SetEnabled(!fallen);
            u->NavMeshAgent->SetEnabled(!fallen);
            for (auto& bone : u->RegdollBones) bone->SetKinematic(!fallen);
        }
        // A fixed step instead of the real clock: 240 frames make 4 simulated seconds on any
        // machine.
        scene.Frame(1.0f / 60.0f);
    }
    std::vector<glm::vec3> positions;
    for (UnitBase* u : units)
        for (auto& bone : u->RegdollBones) positions.push_back(bone->GetTransform().Position());
    return positions;
}

TEST(DeterminismTest, TheSameSeedReplaysTheSameWorldBitForBit) {
    std::vector<glm::vec3> first = SeededRun(1234);
    std::vector<glm::vec3> second = SeededRun(1234);
    // Guards the indexing of the second run below.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Bitwise: a replay must not drift even in the last digit.
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(glm::vec3)), 0) << "bone " << i;
    }
    // Compares just the first bone, which is enough to show that the seed matters.
    EXPECT_NE(std::memcmp(first.data(), SeededRun(99).data(), sizeof(glm::vec3)), 0)
        << "another seed plays another match";
    // The generator is shared, so later tests in this process get the default seed back.
    Random::Seed(Random::DefaultSeed);
}

}  // namespace
}  // namespace Arena
