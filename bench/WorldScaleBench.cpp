// How the world frame grows with the crowd, next to the bare libraries: the
// 40 x 40 arena with a rim of walls and ten obstacle boxes (colliders and
// navigation sources, the navigation mesh built once) and 20 kinematic
// sphere triggers moved along circles (balls in flight, on the balls'
// layer), with N characters walking to random destinations (each picks a
// new one when it arrives), under the game scene's layer matrix:
//   - TemplateWorldFrame/N: N full character templates (Templates/Unit, with
//     their ragdoll bones, animator and agent), one Scene::Frame(1/60);
//   - BareWorldFrame/N: the bare Bullet step and DetourCrowd update of the
//     same capsules and agents (same agent settings, same fixed 0.02 s step).
// Both report the time and the heap allocations of a steady-state frame
// (operator new and the libraries' own allocators); the summary after the
// table gives template/bare at each N and cost(60)/cost(10) of each side.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BareDetour.h"
#include "LibraryAllocations.h"
#include "characters/UnitBase.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace {
using BenchAllocations::AllAllocations;
}  // namespace

namespace {

using namespace Platform;

constexpr float ArenaSide = 40.0f;
constexpr int ObstacleCount = 10;
constexpr int TriggerCount = 20;
constexpr float FrameTime = 1.0f / 60.0f;
constexpr std::int64_t FrameMicros = 16667;  // what the scene makes of 1/60 s
constexpr std::int64_t FixedMicros = 20000;  // the scene's 0.02 s physics step
// Frames run before measuring: agents leave their first paths, the
// physics pairs settle, every buffer has grown.
constexpr int WarmUpFrames = 300;
// A character closer than this to its destination has arrived; one that
// has walked this long without arriving (boxed in by others) gives up.
constexpr float ArriveDistance = 0.5f;
constexpr float GiveUpSeconds = 20.0f;
// The game's character capsule (Templates/Character): feet at the origin.
constexpr float CapsuleRadius = 0.4f;
constexpr float CapsuleHeight = 1.9f;
constexpr float CapsuleCenterY = 0.95f;
constexpr float TriggerRadius = 0.6f;
constexpr float TriggerHeight = 1.0f;
constexpr float TriggerOrbitRadius = 5.0f;
constexpr float TriggerTurnsPerSecond = 0.2f;
constexpr float TwoPi = 6.28318530718f;
// The game's layers (Templates/Character, Templates/StandartBall): the
// triggers stand for flying balls.
constexpr int CharacterLayer = 8;
constexpr int BallLayer = 9;
constexpr int BoneLayer = 12;

// --- The layout both sides share ---------------------------------------------

struct Box {
    glm::vec3 position, size;
    bool walkable;
};

std::vector<Box> ArenaBoxes() {
    const float half = ArenaSide * 0.5f;
    std::vector<Box> boxes = {
        {{0, -0.5f, 0}, {ArenaSide, 1, ArenaSide}, true}, {{0, 1, half}, {ArenaSide, 2, 1}, false},
        {{0, 1, -half}, {ArenaSide, 2, 1}, false},        {{half, 1, 0}, {1, 2, ArenaSide}, false},
        {{-half, 1, 0}, {1, 2, ArenaSide}, false},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spot(-half + 4.0f, half - 4.0f);
    for (int i = 0; i < ObstacleCount; ++i) {
        float x = spot(random), z = spot(random);
        boxes.push_back({{x, 0.75f, z}, {2, 1.5f, 2}, false});
    }
    return boxes;
}

glm::vec3 TriggerPosition(int index, double seconds) {
    float column = static_cast<float>(index % 5), row = static_cast<float>(index / 5);
    glm::vec3 center(column * 7.0f - 14.0f, TriggerHeight, row * 8.0f - 12.0f);
    float angle =
        static_cast<float>(seconds) * TriggerTurnsPerSecond * TwoPi + static_cast<float>(index);
    return center + TriggerOrbitRadius * glm::vec3(std::cos(angle), 0.0f, std::sin(angle));
}

// Floor points on the mesh, drawn once with a fixed seed and handed out in
// turn, so that both sides walk the same routes and picking one costs
// nothing in the measured frames.
class Destinations {
public:
    explicit Destinations(const Navigation& navigation) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spot(-ArenaSide * 0.5f, ArenaSide * 0.5f);
        NavMeshHit hit;
        while (points.size() < Count)
            if (navigation.SamplePosition({spot(random), 0, spot(random)}, 1.0f, hit))
                points.push_back(hit.position);
    }
    glm::vec3 Next() { return points[next++ % Count]; }

private:
    static constexpr std::size_t Count = 1024;
    std::vector<glm::vec3> points;
    std::size_t next = 0;
};

// --- Our layer -------------------------------------------------------------------

// Walks its character from destination to destination and tells the
// animator how fast it goes.
class Walker : public Component {
public:
    Destinations* destinations = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
    void OnStart() override { Retarget(); }
    void Update() override {
        walked += GetScene().GetTime().deltaTime;
        if (!agent->pathPending() &&
            (glm::distance(GetTransform().Position(), agent->destination()) < ArriveDistance ||
             walked > GiveUpSeconds))
            Retarget();
        if (animator) animator->SetFloat("Move", glm::length(agent->velocity()) / agent->speed);
    }

private:
    void Retarget() {
        agent->SetDestination(destinations->Next());
        walked = 0.0f;
    }
    float walked = 0.0f;
};

class Orbiter : public Component {
public:
    int index = 0;
    int enters = 0;
    void Update() override {
        GetTransform().SetPosition(TriggerPosition(index, GetScene().GetTime().time));
    }
    void OnTriggerEnter(Collider&) override { ++enters; }
};

struct OurWorld {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>("WorldBench");
    std::unique_ptr<Destinations> destinations;
    std::vector<Orbiter*> triggers;
};

void AddCharacter(OurWorld& world, const Template& unit) {
    SceneObject& root =
        world.scene->Instantiate(unit, world.destinations->Next(), glm::quat(1, 0, 0, 0));
    auto* character = root.GetComponent<Arena::UnitBase>();
    auto& walker = root.AddComponent<Walker>();
    walker.destinations = world.destinations.get();
    walker.agent = character->NavMeshAgent.Get();
    walker.animator = character->Animator.Get();
}

std::unique_ptr<OurWorld> MakeOurWorld(int characters) {
    auto world = std::make_unique<OurWorld>();
    Scene& scene = *world->scene;
    // The game scene's layer matrix (its PhysicsLayerSettings): the bones
    // never meet their own capsule, nor the balls.
    auto& physics = scene.GetService<PhysicsWorld>();
    physics.SetLayerCollision(BoneLayer, CharacterLayer, false);
    physics.SetLayerCollision(BallLayer, BoneLayer, false);
    for (const Box& box : ArenaBoxes()) {
        SceneObject& object = scene.CreateObject(box.walkable ? "Floor" : "Wall");
        object.GetTransform().SetPosition(box.position);
        object.AddComponent<BoxCollider>().SetSize(box.size);
        auto& source = object.AddComponent<NavMeshSource>();
        source.kind = box.walkable ? NavMeshSourceKind::Walkable : NavMeshSourceKind::Obstacle;
        source.size = box.size;
    }
    auto& navigation = scene.GetService<Navigation>();
    navigation.Build();
    world->destinations = std::make_unique<Destinations>(navigation);
    const Template* unit = Resources::Load<Template>("Templates/Unit");
    for (int i = 0; i < characters; ++i) AddCharacter(*world, *unit);
    for (int i = 0; i < TriggerCount; ++i) {
        SceneObject& ball = scene.CreateObject("Trigger");
        ball.SetLayer(BallLayer);
        ball.GetTransform().SetPosition(TriggerPosition(i, 0.0));
        auto& sphere = ball.AddComponent<SphereCollider>();
        sphere.SetRadius(TriggerRadius);
        sphere.SetTrigger(true);
        ball.AddComponent<Rigidbody>().SetKinematic(true);
        auto& orbiter = ball.AddComponent<Orbiter>();
        orbiter.index = i;
        world->triggers.push_back(&orbiter);
    }
    return world;
}

void BM_TemplateWorldFrame(benchmark::State& state) {
    auto world = MakeOurWorld(static_cast<int>(state.range(0)));
    for (int i = 0; i < WarmUpFrames; ++i) world->scene->Frame(FrameTime);
    long long allocationsBefore = AllAllocations();
    long long frames = 0;
    for (auto _ : state) {
        world->scene->Frame(FrameTime);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(frames);
    state.counters["agents"] = world->scene->GetService<Navigation>().ActiveAgentCount();
    btDiscreteDynamicsWorld& bullet = world->scene->GetService<PhysicsWorld>().BulletWorld();
    state.counters["bodies"] = bullet.getNumCollisionObjects();
    state.counters["pairs"] = bullet.getPairCache()->getNumOverlappingPairs();
    state.counters["manifolds"] = bullet.getDispatcher()->getNumManifolds();
}
BENCHMARK(BM_TemplateWorldFrame)
    ->ArgName("N")
    ->Arg(10)
    ->Arg(30)
    ->Arg(50)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

// --- Bare Bullet and DetourCrowd ---------------------------------------------

btTransform At(const glm::vec3& p, const btQuaternion& rotation = btQuaternion::getIdentity()) {
    return btTransform(rotation, btVector3(p.x, p.y, p.z));
}

struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    ~BareWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
    btRigidBody& Add(std::unique_ptr<btCollisionShape> shape, const btTransform& pose, int flags) {
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shape.get()));
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        body->setCollisionFlags(flags);
        if (flags & btCollisionObject::CF_KINEMATIC_OBJECT)
            body->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get(), 1, -1);
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
        return *bodies.back();
    }
};

struct BareCharacter {
    int crowdIndex = -1;
    btRigidBody* body = nullptr;
    glm::vec3 feet{0.0f};
    btQuaternion facing = btQuaternion::getIdentity();
    float walked = 0.0f;
};

void BM_BareWorldFrame(benchmark::State& state) {
    const auto characterCount = static_cast<std::size_t>(state.range(0));
    // Our navigation only builds the mesh; the crowd is Detour's own.
    Scene meshScene("Mesh");
    for (const Box& box : ArenaBoxes()) {
        SceneObject& object = meshScene.CreateObject("Box");
        object.GetTransform().SetPosition(box.position);
        auto& source = object.AddComponent<NavMeshSource>();
        source.kind = box.walkable ? NavMeshSourceKind::Walkable : NavMeshSourceKind::Obstacle;
        source.size = box.size;
    }
    auto& navigation = meshScene.GetService<Navigation>();
    navigation.Build();
    const float lift = navigation.SurfaceOffset();
    Destinations destinations(navigation);
    dtNavMeshQuery* query = navigation.DetourQuery();
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(Navigation::MaxAgents, Navigation::MaxAgentRadius, navigation.DetourMesh());

    BareWorld physics;
    physics.world.setGravity(btVector3(0, -9.81f, 0));
    for (const Box& box : ArenaBoxes())
        physics.Add(
            std::make_unique<btBoxShape>(btVector3(box.size.x, box.size.y, box.size.z) * 0.5f),
            At(box.position), btCollisionObject::CF_STATIC_OBJECT);

    // The agent settings of the character template.
    dtCrowdAgentParams params = [] {
        Scene scratch("Template");
        SceneObject& unit = scratch.Instantiate(*Resources::Load<Template>("Templates/Unit"),
                                                glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        return BareAgentParams(*unit.GetComponent<NavMeshAgent>());
    }();
    auto retarget = [&](BareCharacter& c) {
        glm::vec3 point = destinations.Next() + glm::vec3(0, lift, 0);
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&point.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref,
                               nearest);
        if (ref) crowd->requestMoveTarget(c.crowdIndex, ref, nearest);
        c.walked = 0.0f;
    };
    std::vector<BareCharacter> characters(characterCount);
    for (BareCharacter& c : characters) {
        c.feet = destinations.Next();
        glm::vec3 onMesh = c.feet + glm::vec3(0, lift, 0);
        c.crowdIndex = crowd->addAgent(&onMesh.x, &params);
        c.body = &physics.Add(
            std::make_unique<btCapsuleShape>(CapsuleRadius, CapsuleHeight - 2 * CapsuleRadius),
            At(c.feet + glm::vec3(0, CapsuleCenterY, 0)), btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    for (BareCharacter& c : characters) retarget(c);
    std::vector<btRigidBody*> triggers;
    for (int i = 0; i < TriggerCount; ++i)
        triggers.push_back(&physics.Add(
            std::make_unique<btSphereShape>(TriggerRadius), At(TriggerPosition(i, 0.0)),
            btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE));

    std::int64_t timeMicros = 0, accumulator = 0;
    auto frame = [&] {
        timeMicros += FrameMicros;
        accumulator += FrameMicros;
        // Fixed steps: kinematic bodies go where the last frame left them.
        while (accumulator >= FixedMicros) {
            for (BareCharacter& c : characters)
                c.body->setWorldTransform(At(c.feet + glm::vec3(0, CapsuleCenterY, 0), c.facing));
            physics.world.stepSimulation(0.02f, 0, 0.02f);
            accumulator -= FixedMicros;
        }
        // Arrivals and the trigger moves.
        double seconds = static_cast<double>(timeMicros) / 1e6;
        for (BareCharacter& c : characters) {
            c.walked += FrameTime;
            const dtCrowdAgent* agent = crowd->getAgent(c.crowdIndex);
            glm::vec3 target(agent->targetPos[0], agent->targetPos[1] - lift, agent->targetPos[2]);
            if (agent->targetState == DT_CROWDAGENT_TARGET_VALID &&
                (glm::distance(c.feet, target) < ArriveDistance || c.walked > GiveUpSeconds))
                retarget(c);
        }
        for (int i = 0; i < TriggerCount; ++i)
            triggers[i]->setWorldTransform(At(TriggerPosition(i, seconds)));
        // The crowd, and the characters follow their agents.
        crowd->update(FrameTime, nullptr);
        for (BareCharacter& c : characters) {
            const dtCrowdAgent* agent = crowd->getAgent(c.crowdIndex);
            c.feet = glm::vec3(agent->npos[0], agent->npos[1] - lift, agent->npos[2]);
            if (agent->vel[0] * agent->vel[0] + agent->vel[2] * agent->vel[2] > 0.01f)
                c.facing =
                    btQuaternion(btVector3(0, 1, 0), std::atan2(agent->vel[0], agent->vel[2]));
        }
    };
    for (int i = 0; i < WarmUpFrames; ++i) frame();
    long long allocationsBefore = AllAllocations();
    long long frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(frames);
    int active = 0;
    for (int i = 0; i < crowd->getAgentCount(); ++i) active += crowd->getAgent(i)->active ? 1 : 0;
    state.counters["agents"] = active;
    state.counters["bodies"] = physics.world.getNumCollisionObjects();
    state.counters["pairs"] = physics.world.getPairCache()->getNumOverlappingPairs();
    state.counters["manifolds"] = physics.dispatcher.getNumManifolds();
}
BENCHMARK(BM_BareWorldFrame)
    ->ArgName("N")
    ->Arg(10)
    ->Arg(30)
    ->Arg(50)
    ->Arg(60)
    ->Unit(benchmark::kMicrosecond);

// Prints the table as usual, then how our frames compare with the bare one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            Mean& mean = times[run.benchmark_name()];
            mean.sum += run.GetAdjustedRealTime() *
                        benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                        benchmark::GetTimeUnitMultiplier(run.time_unit);
            ++mean.count;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto mean = [&](const std::string& name) {
            auto found = times.find(name);
            return found == times.end() ? 0.0 : found->second.Value();
        };
        std::printf("\n");
        for (int n : {10, 30, 50, 60}) {
            double ours = mean("BM_TemplateWorldFrame/N:" + std::to_string(n));
            double bare = mean("BM_BareWorldFrame/N:" + std::to_string(n));
            if (ours > 0.0 && bare > 0.0)
                std::printf("N = %d: template %.1f us, bare %.1f us, %.2fx the bare frame\n", n,
                            ours, bare, ours / bare);
        }
        for (const char* side : {"BM_TemplateWorldFrame", "BM_BareWorldFrame"}) {
            double at10 = mean(std::string(side) + "/N:10");
            double at60 = mean(std::string(side) + "/N:60");
            if (at10 > 0.0 && at60 > 0.0)
                std::printf("%s: cost(60)/cost(10) = %.2f\n", side, at60 / at10);
        }
        std::fflush(stdout);
    }

private:
    struct Mean {
        double sum = 0.0;
        int count = 0;
        double Value() const { return count ? sum / count : 0.0; }
    };
    std::map<std::string, Mean> times;
};

}  // namespace

int main(int argc, char** argv) {
    // Before any Bullet or Detour object exists: the hooks only count.
    BenchAllocations::CountLibraryAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
