// One frame of a busy arena through the world services, next to the same
// work on bare Bullet and a bare DetourCrowd:
//   - a 40 x 40 floor with a rim of walls and ten obstacle boxes (colliders
//     and navigation sources), the navigation mesh built once;
//   - 50 characters walking to random destinations: a NavMeshAgent, an
//     Animator over a few bones with "Move" set from the agent's speed, and a
//     kinematic capsule; each picks a new destination when it arrives;
//   - 20 kinematic sphere triggers moved along circles by setting their
//     transform every frame.
// A third benchmark runs the tweens and the camera rig alone.
// Our frame is Scene::Frame(1/60); the bare frame steps Bullet with the same
// fixed 0.02 s pattern and updates the crowd once. Both report the time and
// the heap allocations of a steady-state frame; the summary after the table
// gives the ratio of the two, which is what our layer costs.
//
// Allocations count operator new and the libraries' own allocators (Bullet
// and Detour allocate through malloc unless given hooks).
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
#include "platform/animation/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenService.h"

namespace {
using BenchAllocations::AllAllocations;
}  // namespace

namespace {

using namespace Platform;

constexpr float ArenaSide = 40.0f;
constexpr int ObstacleCount = 10;
constexpr int CharacterCount = 50;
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
// A few bones of the pose driver's roles, each under an earlier one (-1:
// the character's root), at its local offset.
struct BoneSpec {
    const char* name;
    int parent;
    glm::vec3 offset;
};
constexpr std::array<BoneSpec, 7> Bones = {{
    {"Hips", -1, {0, 1.0f, 0}},
    {"Spine", 0, {0, 0.2f, 0}},
    {"Head", 1, {0, 0.5f, 0}},
    {"UpperArm.L", 1, {-0.25f, 0.4f, 0}},
    {"UpperArm.R", 1, {0.25f, 0.4f, 0}},
    {"UpperLeg.L", 0, {-0.12f, -0.05f, 0}},
    {"UpperLeg.R", 0, {0.12f, -0.05f, 0}},
}};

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
    void OnStart() override {
        agent = GetComponent<NavMeshAgent>();
        animator = GetComponent<Animator>();
        Retarget();
    }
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
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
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

void AddCharacter(OurWorld& world, bool animated) {
    SceneObject& root = world.scene->CreateObject("Character");
    root.GetTransform().SetPosition(world.destinations->Next());
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.SetRadius(CapsuleRadius);
    capsule.SetHeight(CapsuleHeight);
    capsule.SetCenter({0, CapsuleCenterY, 0});
    root.AddComponent<Rigidbody>().SetKinematic(true);
    root.AddComponent<NavMeshAgent>();
    if (animated) {
        std::array<Transform*, Bones.size()> made{};
        for (std::size_t i = 0; i < Bones.size(); ++i) {
            Transform* parent = Bones[i].parent < 0
                                    ? &root.GetTransform()
                                    : made[static_cast<std::size_t>(Bones[i].parent)];
            made[i] = &world.scene->CreateObject(Bones[i].name, parent).GetTransform();
            made[i]->SetLocalPosition(Bones[i].offset);
        }
        root.AddComponent<Animator>();
    }
    root.AddComponent<Walker>().destinations = world.destinations.get();
}

std::unique_ptr<OurWorld> MakeOurWorld(bool animated) {
    auto world = std::make_unique<OurWorld>();
    Scene& scene = *world->scene;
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
    for (int i = 0; i < CharacterCount; ++i) AddCharacter(*world, animated);
    for (int i = 0; i < TriggerCount; ++i) {
        SceneObject& ball = scene.CreateObject("Trigger");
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

// Without the Animator and its driver (args 0) the frame holds just what the
// bare side does too: physics, crowd, trigger moves.
void BM_WorldFrame_OurLayer(benchmark::State& state) {
    bool animated = state.range(0) != 0;
    auto world = MakeOurWorld(animated);
    for (int i = 0; i < WarmUpFrames; ++i) world->scene->Frame(FrameTime);
    long long allocationsBefore = AllAllocations();
    int entersBefore = 0;
    for (Orbiter* t : world->triggers) entersBefore += t->enters;
    long long frames = 0;
    for (auto _ : state) {
        world->scene->Frame(FrameTime);
        ++frames;
    }
    int enters = -entersBefore;
    for (Orbiter* t : world->triggers) enters += t->enters;
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(frames);
    state.counters["trigger_enters_per_frame"] =
        static_cast<double>(enters) / static_cast<double>(frames);
    state.counters["agents"] = world->scene->GetService<Navigation>().ActiveAgentCount();
}
BENCHMARK(BM_WorldFrame_OurLayer)
    ->ArgName("animated")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

// The rest of the world services' per-frame work on its own: 20 endless
// tweens (a yoyo scale and a rotation each) and a camera brain following one
// of the tweened objects through a virtual camera. No bare counterpart: it
// reports time and allocations of a steady frame.
void BM_TweensAndCameras(benchmark::State& state) {
    Scene scene("TweenBench");
    std::vector<Transform*> movers;
    for (int i = 0; i < TriggerCount; ++i) {
        Transform& t = scene.CreateObject("Tweened").GetTransform();
        t.SetPosition(TriggerPosition(i, 0.0));
        Tween::LocalScale(t, 1.5f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBounce);
        Tween::Rotate(t, {0, 180, 0}, 1.0f).SetLoops(-1, LoopType::Restart);
        movers.push_back(&t);
    }
    SceneObject& shot = scene.CreateObject("VirtualCamera");
    auto& virtualCamera = shot.AddComponent<VirtualCamera>();
    virtualCamera.Follow = Ref<Transform>(movers[0]);
    virtualCamera.LookAt = Ref<Transform>(movers[0]);
    SceneObject& lens = scene.CreateObject("MainCamera");
    lens.AddComponent<Camera>();
    lens.AddComponent<CameraBrain>();
    for (int i = 0; i < WarmUpFrames; ++i) scene.Frame(FrameTime);
    long long allocationsBefore = AllAllocations();
    long long frames = 0;
    for (auto _ : state) {
        scene.Frame(FrameTime);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(frames);
    state.counters["tweens"] = static_cast<double>(scene.GetService<TweenService>().ActiveCount());
}
BENCHMARK(BM_TweensAndCameras)->Unit(benchmark::kMicrosecond);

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

void BM_WorldFrame_Bare(benchmark::State& state) {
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

    dtCrowdAgentParams params = BareAgentParams();
    auto retarget = [&](BareCharacter& c) {
        glm::vec3 point = destinations.Next() + glm::vec3(0, lift, 0);
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&point.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref,
                               nearest);
        if (ref) crowd->requestMoveTarget(c.crowdIndex, ref, nearest);
        c.walked = 0.0f;
    };
    std::vector<BareCharacter> characters(CharacterCount);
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
}
BENCHMARK(BM_WorldFrame_Bare)->Unit(benchmark::kMicrosecond);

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
        auto bare = times.find("BM_WorldFrame_Bare");
        if (bare == times.end()) return;
        double bareTime = bare->second.Value();
        std::printf("\nbare Bullet + DetourCrowd: %.1f us per frame\n", bareTime);
        for (const auto& [name, mean] : times) {
            // Only the arena frames have a bare counterpart.
            if (name == bare->first || !name.starts_with("BM_WorldFrame_")) continue;
            std::printf("%s: %.1f us per frame, %.2fx the bare frame\n", name.c_str(), mean.Value(),
                        mean.Value() / bareTime);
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
