// Navigation costs: building the mesh of a 40 x 40 arena, and one crowd step
// of 50 walking agents through our layer next to the same step on a bare
// DetourCrowd (the difference is what NavMeshAgent and Navigation add);
// CrowdStep50_Avoidance/N is our step with every agent on avoidance quality
// N (0 none to 4 high, the default), as close as the characters walk
// (neighbour range 3, at most 4 neighbours). Steady steps' heap allocations
// (operator new and Detour's allocator) are counted per step.
// BattleSteering/N plays seeded battles of 30 characters (Level 8, the
// autopilot in the player's place; BattleFrames frames of each of the
// seeds 1, 2, ...) with every character on avoidance quality N, and counts
// how well they steer: `overlaps`, pairs of walking
// characters whose bodies overlap, per frame; `stuck`, the share of
// once-a-second looks at a character that has a way to go and moved less
// than StuckHeadway since the last look. Its time is the whole match frame.
#include <benchmark/benchmark.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "AllocationCounter.h"
#include "BareDetour.h"
#include "LibraryAllocations.h"
#include "SeededBattle.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Scene.h"

namespace {

using namespace Platform;
using BenchAllocations::AllAllocations;

constexpr float ArenaSide = 40.0f;
constexpr int ObstacleCount = 10;
constexpr int WalkerCount = 50;
constexpr float StepTime = 1.0f / 60.0f;

void AddBox(Scene& scene, NavMeshSourceKind kind, const glm::vec3& position,
            const glm::vec3& size) {
    SceneObject& object =
        scene.CreateObject(kind == NavMeshSourceKind::Walkable ? "Floor" : "Obstacle");
    object.GetTransform().SetPosition(position);
    auto& source = object.AddComponent<NavMeshSource>();
    source.kind = kind;
    source.size = size;
}

// A floor with a rim of walls and ten boxes at fixed spots.
std::unique_ptr<Scene> MakeArena() {
    auto scene = std::make_unique<Scene>("Arena");
    const float half = ArenaSide * 0.5f;
    AddBox(*scene, NavMeshSourceKind::Walkable, {0, -0.5f, 0}, {ArenaSide, 1, ArenaSide});
    AddBox(*scene, NavMeshSourceKind::Obstacle, {0, 1, half}, {ArenaSide, 2, 1});
    AddBox(*scene, NavMeshSourceKind::Obstacle, {0, 1, -half}, {ArenaSide, 2, 1});
    AddBox(*scene, NavMeshSourceKind::Obstacle, {half, 1, 0}, {1, 2, ArenaSide});
    AddBox(*scene, NavMeshSourceKind::Obstacle, {-half, 1, 0}, {1, 2, ArenaSide});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spot(-half + 4.0f, half - 4.0f);
    for (int i = 0; i < ObstacleCount; ++i)
        AddBox(*scene, NavMeshSourceKind::Obstacle, {spot(random), 0.75f, spot(random)},
               {2, 1.5f, 2});
    return scene;
}

// Random floor points on the mesh, the same sequence every run.
class Destinations {
public:
    explicit Destinations(const Navigation& navigation) : navigation(navigation) {}
    glm::vec3 Next() {
        std::uniform_real_distribution<float> spot(-ArenaSide * 0.5f, ArenaSide * 0.5f);
        NavMeshHit hit;
        while (!navigation.SamplePosition({spot(random), 0, spot(random)}, 1.0f, hit)) {
        }
        return hit.position;
    }

private:
    const Navigation& navigation;
    std::mt19937 random{11};
};

void BM_NavMeshBuild40x40(benchmark::State& state) {
    auto scene = MakeArena();
    auto& navigation = scene->GetService<Navigation>();
    for (auto _ : state) benchmark::DoNotOptimize(navigation.Build());
    state.counters["polygons"] = navigation.PolygonCount();
}
BENCHMARK(BM_NavMeshBuild40x40)->Unit(benchmark::kMillisecond);

// Steps through our layer, each agent set up by `setUp` before it joins.
template <typename SetUp>
void CrowdSteps(benchmark::State& state, SetUp setUp) {
    auto scene = MakeArena();
    auto& navigation = scene->GetService<Navigation>();
    navigation.Build();
    Destinations destinations(navigation);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < WalkerCount; ++i) {
        SceneObject& object = scene->CreateObject("Walker");
        object.GetTransform().SetPosition(destinations.Next());
        object.SetActive(false);
        auto& agent = object.AddComponent<NavMeshAgent>();
        setUp(agent);
        object.SetActive(true);
        agent.SetDestination(destinations.Next());
        agents.push_back(&agent);
    }
    auto step = [&] {
        for (NavMeshAgent* agent : agents)
            if (!agent->pathPending() && agent->remainingDistance() < 0.5f)
                agent->SetDestination(destinations.Next());
        navigation.OnAgentsStep(StepTime);
    };
    for (int i = 0; i < 60; ++i) step();  // past the first plans
    long long allocationsBefore = AllAllocations();
    long long steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    // Read before the other counters: adding one to the table allocates.
    state.counters["allocs_per_step"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(steps);
    state.counters["agents"] = navigation.ActiveAgentCount();
}

void BM_CrowdStep50_Navigation(benchmark::State& state) {
    CrowdSteps(state, [](NavMeshAgent&) {});
}
BENCHMARK(BM_CrowdStep50_Navigation)->Unit(benchmark::kMicrosecond);

void BM_CrowdStep50_Avoidance(benchmark::State& state) {
    auto quality = static_cast<ObstacleAvoidanceType>(state.range(0));
    CrowdSteps(state, [quality](NavMeshAgent& agent) {
        agent.neighbourRange = 3.0f;
        agent.maxNeighbours = 4;
        agent.obstacleAvoidanceType = quality;
    });
}
BENCHMARK(BM_CrowdStep50_Avoidance)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_CrowdStep50_BareDetour(benchmark::State& state) {
    auto scene = MakeArena();
    auto& navigation = scene->GetService<Navigation>();
    navigation.Build();
    Destinations destinations(navigation);
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(Navigation::MaxAgents, Navigation::MaxAgentRadius, navigation.DetourMesh());
    dtNavMeshQuery* query = navigation.DetourQuery();

    dtCrowdAgentParams params = BareAgentParams();
    auto retarget = [&](int index) {
        glm::vec3 point = destinations.Next();
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&point.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref,
                               nearest);
        if (ref) crowd->requestMoveTarget(index, ref, nearest);
    };
    for (int i = 0; i < WalkerCount; ++i) {
        glm::vec3 start = destinations.Next();
        retarget(crowd->addAgent(&start.x, &params));
    }
    auto step = [&] {
        for (int i = 0; i < WalkerCount; ++i) {
            const dtCrowdAgent* agent = crowd->getAgent(i);
            if (agent->targetState == DT_CROWDAGENT_TARGET_VALID &&
                glm::distance(glm::vec3(agent->npos[0], agent->npos[1], agent->npos[2]),
                              glm::vec3(agent->targetPos[0], agent->targetPos[1],
                                        agent->targetPos[2])) < 0.5f)
                retarget(i);
        }
        crowd->update(StepTime, nullptr);
    };
    for (int i = 0; i < 60; ++i) step();
    long long allocationsBefore = AllAllocations();
    long long steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(AllAllocations() - allocationsBefore) / static_cast<double>(steps);
    state.counters["agents"] = WalkerCount;
}
BENCHMARK(BM_CrowdStep50_BareDetour)->Unit(benchmark::kMicrosecond);

// How well the characters of a battle steer around each other.
class SteeringCensus {
public:
    static constexpr float StuckHeadway = 0.3f;
    static constexpr int LookEvery = 60;  // frames: a second

    void Count(Scene& scene) {
        scene.FindAll(agents);
        walking.clear();
        for (NavMeshAgent* agent : agents)
            if (agent->isOnNavMesh()) walking.push_back(agent);
        for (std::size_t i = 0; i < walking.size(); ++i)
            for (std::size_t j = i + 1; j < walking.size(); ++j) {
                glm::vec3 d =
                    walking[i]->GetTransform().Position() - walking[j]->GetTransform().Position();
                float reach = walking[i]->radius + walking[j]->radius;
                if (d.x * d.x + d.z * d.z < reach * reach) ++overlaps;
            }
        ++frames;
        if (frames % LookEvery != 0) return;
        for (NavMeshAgent* agent : walking) {
            glm::vec3 at = agent->GetTransform().Position();
            auto last = lastSeen.find(agent);
            bool underway = agent->hasPath() && !agent->pathPending() && agent->speed > 0.0f &&
                            !agent->isStopped && agent->remainingDistance() > 1.0f;
            if (last != lastSeen.end() && underway) {
                ++looks;
                if (glm::distance(at, last->second) < StuckHeadway) ++stuck;
            }
            lastSeen[agent] = at;
        }
    }
    // A fresh scene: its agents are new objects.
    void Forget() { lastSeen.clear(); }

    double OverlapsPerFrame() const {
        return frames ? static_cast<double>(overlaps) / static_cast<double>(frames) : 0.0;
    }
    double StuckShare() const {
        return looks ? static_cast<double>(stuck) / static_cast<double>(looks) : 0.0;
    }

private:
    std::vector<NavMeshAgent*> agents, walking;
    std::unordered_map<const NavMeshAgent*, glm::vec3> lastSeen;
    long long overlaps = 0, frames = 0, looks = 0, stuck = 0;
};

void BM_BattleSteering(benchmark::State& state) {
    auto quality = static_cast<ObstacleAvoidanceType>(state.range(0));
    // Long enough for the first throws and falls; short enough that a
    // run sees several battles.
    constexpr int BattleFrames = 1200;
    std::unique_ptr<BenchBattle::SeededBattle> battle;
    SteeringCensus census;
    int battles = 0, frames = 0;
    // The battle's frames only: the census and the loads are not the game's
    // steady frames.
    long long allocations = 0, measured = 0;
    auto start = [&] {
        battle.reset();
        battle = std::make_unique<BenchBattle::SeededBattle>();
        Platform::Random::Seed(static_cast<std::uint64_t>(++battles));
        frames = 0;
        if (!battle->ReachBattle()) return false;
        for (NavMeshAgent* agent : battle->scenes.Current()->FindAll<NavMeshAgent>(true))
            agent->obstacleAvoidanceType = quality;
        census.Forget();
        return true;
    };
    if (!start()) {
        state.SkipWithError("the battle did not start");
        return;
    }
    for (auto _ : state) {
        if (!battle->InBattle() || frames == BattleFrames) {
            state.PauseTiming();
            bool on = start();
            state.ResumeTiming();
            if (!on) {
                state.SkipWithError("the next battle did not start");
                return;
            }
        }
        long long mark = AllAllocations();
        battle->Frame();
        allocations += AllAllocations() - mark;
        ++frames;
        ++measured;
        state.PauseTiming();
        census.Count(*battle->scenes.Current());
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(measured ? measured : 1);
    state.counters["overlaps"] = census.OverlapsPerFrame();
    state.counters["stuck"] = census.StuckShare();
    state.counters["battles"] = battles;
}
BENCHMARK(BM_BattleSteering)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond)->Iterations(9600);

}  // namespace

int main(int argc, char** argv) {
    BenchAllocations::CountLibraryAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
