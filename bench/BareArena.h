#pragma once
// The benchmark arena and its bare-library frame, shared by the benchmarks
// that compare a frame of ours with bare Bullet and a bare DetourCrowd:
//   - the layout: a 40 x 40 floor with a rim of walls and ten obstacle boxes,
//     kinematic sphere triggers moved along circles, floor destinations drawn
//     once with a fixed seed;
//   - BareArena: the same boxes as static Bullet bodies, N kinematic capsules
//     following N DetourCrowd agents that walk from destination to
//     destination, and the triggers, stepped with the scene's fixed 0.02 s
//     pattern and one crowd update per 1/60 s frame;
//   - MeasureBareFrames: a benchmark loop over it with the counters every
//     world benchmark reports (allocations per frame, agents, bodies, pairs
//     and manifolds).
// Our navigation only builds the mesh; the crowd is Detour's own, with the
// agent settings of BareDetour.h unless the caller gives its own.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <random>
#include <vector>

#include "BareDetour.h"
#include "LibraryAllocations.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Scene.h"

namespace BenchArena {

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

// --- The layout both sides share ---------------------------------------------

struct Box {
    glm::vec3 position, size;
    bool walkable;
};

inline std::vector<Box> ArenaBoxes() {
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

// Where trigger `index` is after `seconds`: on a circle around one of 20
// centres in a 5 x 4 grid (indexes past 20 share the centres, a turn apart).
inline glm::vec3 TriggerPosition(int index, double seconds) {
    float column = static_cast<float>(index % 5), row = static_cast<float>((index / 5) % 4);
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
    explicit Destinations(const Platform::Navigation& navigation) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> spot(-ArenaSide * 0.5f, ArenaSide * 0.5f);
        Platform::NavMeshHit hit;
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

// --- Bare Bullet and DetourCrowd ---------------------------------------------

inline btTransform At(const glm::vec3& p,
                      const btQuaternion& rotation = btQuaternion::getIdentity()) {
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

    BareWorld() = default;
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;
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

// The arena on the bare libraries: `characters` capsules and crowd agents
// walking, `triggers` kinematic spheres on their circles, and `followers`
// small kinematic capsules shared out among the characters, each carried
// along at its own place inside its character's capsule as a ragdoll's
// bones are.
class BareArena {
public:
    explicit BareArena(int characters, int triggers = TriggerCount, int followers = 0,
                       const dtCrowdAgentParams& params = BareAgentParams()) {
        for (const Box& box : ArenaBoxes()) {
            Platform::SceneObject& object = meshScene.CreateObject("Box");
            object.GetTransform().SetPosition(box.position);
            auto& source = object.AddComponent<Platform::NavMeshSource>();
            source.kind = box.walkable ? Platform::NavMeshSourceKind::Walkable
                                       : Platform::NavMeshSourceKind::Obstacle;
            source.size = box.size;
        }
        auto& navigation = meshScene.GetService<Platform::Navigation>();
        navigation.Build();
        lift = navigation.SurfaceOffset();
        destinations = std::make_unique<Destinations>(navigation);
        query = navigation.DetourQuery();
        crowd->init(Platform::Navigation::MaxAgents, Platform::Navigation::MaxAgentRadius,
                    navigation.DetourMesh());
        BareAvoidanceSlots(*crowd);

        physics.world.setGravity(btVector3(0, -9.81f, 0));
        for (const Box& box : ArenaBoxes())
            physics.Add(
                std::make_unique<btBoxShape>(btVector3(box.size.x, box.size.y, box.size.z) * 0.5f),
                At(box.position), btCollisionObject::CF_STATIC_OBJECT);

        walkers.resize(static_cast<std::size_t>(characters));
        for (BareCharacter& c : walkers) {
            c.feet = destinations->Next();
            glm::vec3 onMesh = c.feet + glm::vec3(0, lift, 0);
            c.crowdIndex = crowd->addAgent(&onMesh.x, &params);
            c.body = &physics.Add(
                std::make_unique<btCapsuleShape>(CapsuleRadius, CapsuleHeight - 2 * CapsuleRadius),
                At(c.feet + glm::vec3(0, CapsuleCenterY, 0)),
                btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        for (BareCharacter& c : walkers) Retarget(c);
        for (int i = 0; i < followers && !walkers.empty(); ++i) {
            const std::size_t owner = static_cast<std::size_t>(i) % walkers.size();
            const int place = i / static_cast<int>(walkers.size());
            Follower f;
            f.character = owner;
            f.offset = FollowerOffset(place);
            f.body = &physics.Add(std::make_unique<btCapsuleShape>(FollowerRadius, FollowerHeight),
                                  At(walkers[owner].feet + f.offset),
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
            carried.push_back(f);
        }
        for (int i = 0; i < triggers; ++i)
            movers.push_back(&physics.Add(std::make_unique<btSphereShape>(TriggerRadius),
                                          At(TriggerPosition(i, 0.0)),
                                          btCollisionObject::CF_KINEMATIC_OBJECT |
                                              btCollisionObject::CF_NO_CONTACT_RESPONSE));
    }

    // One 1/60 s frame: the fixed steps due, arrivals, trigger moves, the
    // crowd update, and the capsules following their agents.
    void Frame() {
        timeMicros += FrameMicros;
        accumulator += FrameMicros;
        // Fixed steps: kinematic bodies go where the last frame left them.
        while (accumulator >= FixedMicros) {
            for (BareCharacter& c : walkers)
                c.body->setWorldTransform(At(c.feet + glm::vec3(0, CapsuleCenterY, 0), c.facing));
            for (Follower& f : carried) {
                const BareCharacter& c = walkers[f.character];
                btVector3 offset =
                    quatRotate(c.facing, btVector3(f.offset.x, f.offset.y, f.offset.z));
                f.body->setWorldTransform(
                    btTransform(c.facing, btVector3(c.feet.x, c.feet.y, c.feet.z) + offset));
            }
            physics.world.stepSimulation(0.02f, 0, 0.02f);
            accumulator -= FixedMicros;
        }
        double seconds = static_cast<double>(timeMicros) / 1e6;
        for (BareCharacter& c : walkers) {
            c.walked += FrameTime;
            const dtCrowdAgent* agent = crowd->getAgent(c.crowdIndex);
            glm::vec3 target(agent->targetPos[0], agent->targetPos[1] - lift, agent->targetPos[2]);
            if (agent->targetState == DT_CROWDAGENT_TARGET_VALID &&
                (glm::distance(c.feet, target) < ArriveDistance || c.walked > GiveUpSeconds))
                Retarget(c);
        }
        for (std::size_t i = 0; i < movers.size(); ++i)
            movers[i]->setWorldTransform(At(TriggerPosition(static_cast<int>(i), seconds)));
        crowd->update(FrameTime, nullptr);
        for (BareCharacter& c : walkers) {
            const dtCrowdAgent* agent = crowd->getAgent(c.crowdIndex);
            c.feet = glm::vec3(agent->npos[0], agent->npos[1] - lift, agent->npos[2]);
            if (agent->vel[0] * agent->vel[0] + agent->vel[2] * agent->vel[2] > 0.01f)
                c.facing =
                    btQuaternion(btVector3(0, 1, 0), std::atan2(agent->vel[0], agent->vel[2]));
        }
    }

    int ActiveAgents() const {
        int active = 0;
        for (int i = 0; i < crowd->getAgentCount(); ++i)
            active += crowd->getAgent(i)->active ? 1 : 0;
        return active;
    }
    int Bodies() const { return physics.world.getNumCollisionObjects(); }
    int Pairs() { return physics.world.getPairCache()->getNumOverlappingPairs(); }
    int Manifolds() { return physics.world.getDispatcher()->getNumManifolds(); }

private:
    static constexpr float FollowerRadius = 0.08f;
    static constexpr float FollowerHeight = 0.25f;
    struct Follower {
        std::size_t character = 0;
        glm::vec3 offset{0.0f};
        btRigidBody* body = nullptr;
    };
    // The n-th carried body of a character: up the capsule in six steps,
    // left and right of its axis, inside the capsule.
    static glm::vec3 FollowerOffset(int n) {
        const float side = (n % 2 == 0) ? -0.15f : 0.15f;
        const float height = 0.3f + 0.25f * static_cast<float>((n / 2) % 6);
        return {side, height, 0.0f};
    }

    void Retarget(BareCharacter& c) {
        glm::vec3 point = destinations->Next() + glm::vec3(0, lift, 0);
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&point.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref,
                               nearest);
        if (ref) crowd->requestMoveTarget(c.crowdIndex, ref, nearest);
        c.walked = 0.0f;
    }

    // The mesh outlives the crowd that walks on it (members go in reverse).
    Platform::Scene meshScene{"Mesh"};
    float lift = 0.0f;
    std::unique_ptr<Destinations> destinations;
    dtNavMeshQuery* query = nullptr;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd{dtAllocCrowd(), dtFreeCrowd};
    BareWorld physics;
    std::vector<BareCharacter> walkers;
    std::vector<btRigidBody*> movers;
    std::vector<Follower> carried;
    std::int64_t timeMicros = 0, accumulator = 0;
};

// Runs the bare frame as a benchmark: warm-up, then the measured frames,
// with the allocations per frame (operator new and the libraries' hooks),
// the active agents and the bodies as counters.
inline void MeasureBareFrames(benchmark::State& state, BareArena& arena) {
    for (int i = 0; i < WarmUpFrames; ++i) arena.Frame();
    long long allocationsBefore = BenchAllocations::AllAllocations();
    long long frames = 0;
    for (auto _ : state) {
        arena.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(BenchAllocations::AllAllocations() - allocationsBefore) /
        static_cast<double>(frames);
    state.counters["agents"] = arena.ActiveAgents();
    state.counters["bodies"] = arena.Bodies();
    state.counters["pairs"] = arena.Pairs();
    state.counters["manifolds"] = arena.Manifolds();
}

}  // namespace BenchArena
