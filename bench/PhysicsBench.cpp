// One physics step of a busy arena moment: 50 dynamic capsules on a floor
// and 20 kinematic trigger balls moving through them, through our layer
// (scene, components, events) and on bare Bullet with the same bodies. The
// difference is what the layer costs per step.
//
// MatchPairCensus plays the seeded 30-character battle and counts Bullet's
// pairs after each frame: the counters are the pairs, manifolds and pairs
// with a touching point per frame, and the table after the run splits them
// by what meets what (body kind and shape of both sides); still_triggers
// is how many trigger pairs per frame held still and were not measured
// again. It measures no speed: it shows where the narrowphase goes.
// Every case counts the heap allocations of a step (a battle frame for the
// census); Bullet's reach the heap through operator new, as the engine's
// allocator carries them.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "SeededBattle.h"
#include "characters/UnitBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsMemory.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace {

using namespace Platform;

constexpr int Capsules = 50;
constexpr int Triggers = 20;
constexpr float Step = 0.02f;
// Capsules settle and sleep; the scene is laid out again this often so the
// measured steps stay busy.
constexpr int StepsPerRound = 150;

glm::vec3 CapsuleStart(int i) {
    return {static_cast<float>(i % 10) * 1.2f - 6.0f, 1.0f + static_cast<float>(i / 10) * 0.1f,
            static_cast<float>(i / 10) * 1.2f - 3.0f};
}
glm::vec3 TriggerAt(int i, int step) {
    float phase = static_cast<float>(step) * Step + static_cast<float>(i);
    return {std::sin(phase) * 6.0f, 0.8f, static_cast<float>(i % 5) * 1.2f - 3.0f};
}

// Counts trigger enters so that the events are really delivered.
class EnterCounter : public Component {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

void BM_StepThroughOurLayer(benchmark::State& state) {
    auto scene = std::make_unique<Scene>("Bench");
    SceneObject& floor = scene->CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    std::vector<SceneObject*> capsules, triggers;
    for (int i = 0; i < Capsules; ++i) {
        SceneObject& o = scene->CreateObject("Capsule");
        o.GetTransform().SetPosition(CapsuleStart(i));
        o.AddComponent<CapsuleCollider>().SetHeight(1.8f);
        o.AddComponent<Rigidbody>();
        capsules.push_back(&o);
    }
    for (int i = 0; i < Triggers; ++i) {
        SceneObject& o = scene->CreateObject("Ball");
        o.GetTransform().SetPosition(TriggerAt(i, 0));
        o.AddComponent<SphereCollider>().SetTrigger(true);
        o.AddComponent<Rigidbody>().SetKinematic(true);
        o.AddComponent<EnterCounter>();
        triggers.push_back(&o);
    }
    PhysicsWorld& physics = scene->GetService<PhysicsWorld>();
    // What a level's load makes ready for its bodies.
    PhysicsMemory::ReserveSolverRoom(*scene);
    int step = 0;
    long long allocations = 0;
    for (auto _ : state) {
        if (step % StepsPerRound == 0) {
            state.PauseTiming();
            for (int i = 0; i < Capsules; ++i) {
                capsules[i]->GetTransform().SetPositionAndRotation(CapsuleStart(i),
                                                                   glm::quat(1, 0, 0, 0));
                capsules[i]->GetComponent<Rigidbody>()->SetLinearVelocity({0, 0, 0});
            }
            state.ResumeTiming();
        }
        long long mark = BenchAllocations::Count();
        for (int i = 0; i < Triggers; ++i)
            triggers[i]->GetTransform().SetPosition(TriggerAt(i, step));
        physics.OnFixedStep(Step);
        allocations += BenchAllocations::Count() - mark;
        ++step;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(step ? step : 1);
    int enters = 0;
    for (SceneObject* t : triggers) enters += t->GetComponent<EnterCounter>()->enters;
    state.counters["enters/step"] = benchmark::Counter(static_cast<double>(enters) / step);
}
BENCHMARK(BM_StepThroughOurLayer)->Unit(benchmark::kMicrosecond);

void BM_StepOnBareBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));

    btBoxShape floorShape(btVector3(20, 0.5f, 20));
    btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(&floor, 1, -1);

    btCapsuleShape capsuleShape(0.5f, 0.8f);
    btVector3 inertia;
    capsuleShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> capsules;
    for (int i = 0; i < Capsules; ++i) {
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &capsuleShape, inertia));
        glm::vec3 p = CapsuleStart(i);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addRigidBody(body.get(), 1, -1);
        capsules.push_back(std::move(body));
    }
    btSphereShape ballShape(0.5f);
    std::vector<std::unique_ptr<btRigidBody>> triggers;
    for (int i = 0; i < Triggers; ++i) {
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &ballShape));
        body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
        body->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get(), 1, -1);
        triggers.push_back(std::move(body));
    }
    int step = 0;
    long long allocations = 0;
    for (auto _ : state) {
        if (step % StepsPerRound == 0) {
            state.PauseTiming();
            for (int i = 0; i < Capsules; ++i) {
                glm::vec3 p = CapsuleStart(i);
                capsules[i]->setWorldTransform(
                    btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
                capsules[i]->setLinearVelocity(btVector3(0, 0, 0));
                capsules[i]->setAngularVelocity(btVector3(0, 0, 0));
                capsules[i]->activate(true);
            }
            state.ResumeTiming();
        }
        long long mark = BenchAllocations::Count();
        for (int i = 0; i < Triggers; ++i) {
            glm::vec3 p = TriggerAt(i, step);
            triggers[i]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        world.stepSimulation(Step, 0, Step);
        allocations += BenchAllocations::Count() - mark;
        ++step;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(step ? step : 1);
    for (auto& body : triggers) world.removeRigidBody(body.get());
    for (auto& body : capsules) world.removeRigidBody(body.get());
    world.removeRigidBody(&floor);
}
BENCHMARK(BM_StepOnBareBullet)->Unit(benchmark::kMicrosecond);

void BM_MatchPairCensus(benchmark::State& state) {
    BenchBattle::SeededBattle battle;
    if (!battle.ReachBattle()) {
        state.SkipWithError("the battle did not start");
        return;
    }
    std::map<std::string, PhysicsWorld::PairCount> sums;
    long long frames = 0, allocations = 0;
    long long skippedAtStart =
        battle.scenes.Current()
            ? battle.scenes.Current()->GetService<PhysicsWorld>().StillTriggerPairsSkipped()
            : 0;
    long long skipped = 0;
    for (auto _ : state) {
        if (!battle.InBattle()) break;  // decided: the frames so far count
        long long mark = BenchAllocations::Count();
        battle.Frame();
        allocations += BenchAllocations::Count() - mark;
        Scene* scene = battle.scenes.Current();
        if (!scene) break;
        for (const PhysicsWorld::PairCount& count :
             scene->GetService<PhysicsWorld>().CountPairs()) {
            PhysicsWorld::PairCount& sum = sums[count.kinds];
            sum.kinds = count.kinds;
            sum.pairs += count.pairs;
            sum.manifolds += count.manifolds;
            sum.withPoints += count.withPoints;
            sum.touching += count.touching;
        }
        skipped = scene->GetService<PhysicsWorld>().StillTriggerPairsSkipped() - skippedAtStart;
        ++frames;
    }
    if (frames == 0) return;
    // The battle's frames only: the census itself builds its table.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    std::vector<PhysicsWorld::PairCount> table;
    PhysicsWorld::PairCount all;
    for (auto& [kinds, sum] : sums) {
        table.push_back(sum);
        all.pairs += sum.pairs;
        all.manifolds += sum.manifolds;
        all.withPoints += sum.withPoints;
        all.touching += sum.touching;
    }
    std::sort(table.begin(), table.end(),
              [](const auto& x, const auto& y) { return x.pairs > y.pairs; });
    auto perFrame = [&](int n) { return static_cast<double>(n) / static_cast<double>(frames); };
    std::fprintf(stderr, "\nBullet's pairs per frame over %lld battle frames:\n", frames);
    std::fprintf(stderr, "%8s %9s %11s %9s  %s\n", "pairs", "manifolds", "with points", "touching",
                 "what meets what");
    for (const auto& row : table)
        std::fprintf(stderr, "%8.1f %9.1f %11.1f %9.1f  %s\n", perFrame(row.pairs),
                     perFrame(row.manifolds), perFrame(row.withPoints), perFrame(row.touching),
                     row.kinds.c_str());
    state.counters["pairs"] = perFrame(all.pairs);
    state.counters["manifolds"] = perFrame(all.manifolds);
    state.counters["with_points"] = perFrame(all.withPoints);
    state.counters["touching"] = perFrame(all.touching);
    // Trigger pairs whose sides held still, not measured again.
    state.counters["still_triggers"] = static_cast<double>(skipped) / static_cast<double>(frames);
}
BENCHMARK(BM_MatchPairCensus)->Unit(benchmark::kMicrosecond)->Iterations(1500);

constexpr int FallenCharacters = 3;
// A fall's length in physics steps (three seconds at 50 steps a second).
constexpr int FallSteps = 150;

void BM_FallenRagdolls(benchmark::State& state) {
    auto scene = std::make_unique<Scene>("Bench");
    SceneObject& floor = scene->CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
    PhysicsWorld& physics = scene->GetService<PhysicsWorld>();
    // As in the game scene: bones never meet the character capsules.
    physics.SetLayerCollision(12, 8, false);
    Template* unit = Resources::Load<Template>("Templates/Unit");
    if (!unit) {
        state.SkipWithError("Templates/Unit did not load");
        return;
    }
    std::vector<Arena::UnitBase*> units;
    for (int i = 0; i < FallenCharacters; ++i) {
        SceneObject& o = scene->Instantiate(*unit, {static_cast<float>(i) * 2.5f - 2.5f, 0, 0},
                                            glm::quat(1, 0, 0, 0));
        units.push_back(o.GetComponent<Arena::UnitBase>());
    }
    auto fall = [&](bool fallen) {
        for (Arena::UnitBase* u : units) {
            u->Fallen = fallen;
            u->Animator->SetEnabled(!fallen);
            u->NavMeshAgent->SetEnabled(!fallen);
            for (auto& bone : u->RegdollBones) {
                bone->SetKinematic(!fallen);
                bone->SetDetectCollisions(fallen);
            }
        }
    };
    for (int i = 0; i < 10; ++i) scene->Frame(1.0f / 60.0f);
    PhysicsMemory::ReserveSolverRoom(*scene);
    const float dt = scene->GetTime().fixedDeltaTime;
    btDiscreteDynamicsWorld& world = physics.BulletWorld();
    int step = 0;
    long long allocations = 0, joints = 0, awake = 0;
    for (auto _ : state) {
        if (step % FallSteps == 0) {
            state.PauseTiming();
            // Up for a few frames where it lies, then knocked down again: the
            // bones start each fall from the standing pose the animator left.
            fall(false);
            for (int i = 0; i < 5; ++i) scene->Frame(1.0f / 60.0f);
            fall(true);
            state.ResumeTiming();
        }
        long long mark = BenchAllocations::Count();
        scene->Frame(dt);
        allocations += BenchAllocations::Count() - mark;
        joints += world.getNumConstraints();
        for (int i = 0; i < world.getNumCollisionObjects(); ++i) {
            const btCollisionObject* body = world.getCollisionObjectArray()[i];
            if (!body->isStaticOrKinematicObject() && body->isActive()) ++awake;
        }
        ++step;
    }
    double steps = step ? static_cast<double>(step) : 1.0;
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    state.counters["joints"] = static_cast<double>(joints) / steps;
    state.counters["awake_bodies"] = static_cast<double>(awake) / steps;
}
BENCHMARK(BM_FallenRagdolls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
