#include "balls/BallSpawnerSystem.h"

#include <algorithm>

#include "balls/BallBase.h"
#include "balls/BallSpawner.h"
#include "balls/SplatoonEffectHolder.h"
#include "data/AddNewSpawnBallPointSignal.h"
#include "data/ColoringSignal.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsMemory.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Renderer.h"
#include "platform/routines/RecycledBlocks.h"
#include "platform/scene/Scene.h"
#include "platform/services/SignalHub.h"
#include "platform/tween/Tween.h"

namespace Arena {

VANTOR_REGISTER_SYSTEM(BallSpawnerSystem)

namespace {

// The vertical local scale of a template's first child: the ball's height,
// so that a laid ball rests on the spawner instead of sinking into it.
float FirstChildHeight(const Platform::Template& source) {
    const nlohmann::json& root = source.Json();
    auto children = root.find("children");
    if (children == root.end() || !children->is_array() || children->empty()) return 1.0f;
    const nlohmann::json& child = children->front();
    auto transform = child.find("transform");
    if (transform == child.end() || !transform->is_object()) return 1.0f;
    auto scale = transform->find("scale");
    if (scale == transform->end() || !scale->is_array() || scale->size() < 2 ||
        !(*scale)[1].is_number())
        return 1.0f;
    return (*scale)[1].get<float>();
}

// The template a root component of `source` names in `field`
// ({"template": path}), or none.
Platform::Template* TemplateField(const Platform::Template& source, std::string_view field) {
    const nlohmann::json& root = source.Json();
    auto components = root.find("components");
    if (components == root.end() || !components->is_array()) return nullptr;
    for (const nlohmann::json& component : *components) {
        if (!component.is_object()) continue;
        auto value = component.find(field);
        if (value == component.end() || !value->is_object()) continue;
        auto path = value->find("template");
        if (path == value->end() || !path->is_string()) continue;
        return Platform::Resources::Load<Platform::Template>(path->get<std::string>());
    }
    return nullptr;
}

}  // namespace

BallSpawnerSystem::BallSpawnerSystem()
    : coloringSignal(Platform::SignalHub::Get<ColoringSignal>()) {
    for (std::int32_t team = 0; team < 4; ++team) spawnersTeam[team];
}

BallSpawnerSystem::~BallSpawnerSystem() = default;

void BallSpawnerSystem::VisitFields(Platform::FieldVisitor& v) {
    GameSystem::VisitFields(v);
    v.Field("ballSpawner", ballSpawner);
    v.Field("SplatoonEffectHolderStandart", SplatoonEffectHolderStandart);
    v.Field("coloringBallSpawner", coloringBallSpawner);
    v.Field("PooledSpawners", PooledSpawners);
    v.Field("PooledBalls", PooledBalls);
    v.Field("PooledBallsPerSpawner", PooledBallsPerSpawner);
    v.Field("PooledSplashes", PooledSplashes);
}

void BallSpawnerSystem::OnDestroy() {
    if (subscribed)
        Platform::SignalHub::Get<AddNewSpawnBallPointSignal>()->RemoveListener(
            this, &BallSpawnerSystem::AddSpawnPoint);
    subscribed = false;
}

void BallSpawnerSystem::OnInit() {
    layer = 1;
    if (coloringBallSpawner && !subscribed) {
        Platform::SignalHub::Get<AddNewSpawnBallPointSignal>()->AddListener(
            this, &BallSpawnerSystem::AddSpawnPoint);
        subscribed = true;
    }
    std::vector<BallSpawner*> spawners = GetScene().FindAll<BallSpawner>();
    if (game)
        for (BallSpawner* spawner : spawners) game->BallSpawns.emplace_back(spawner);
    PrewarmPool(spawners);
    ReserveLists(spawners.size());
    // The crowd's ragdolls wait out of the physics world until they fall;
    // what their first falls ask of Bullet is made ready with the level.
    Platform::PhysicsMemory::ReserveForKeptOutBodies(GetScene());
    Platform::PhysicsMemory::ReserveSolverRoom(GetScene());
    for (BallSpawner* spawner : spawners) {
        PaintPad(*spawner);
        CreateBall(*spawner);
        if (SplatoonEffectHolderStandart) {
            glm::vec3 at = spawner->GetTransform().Position() + glm::vec3(0, StartSplatHeight, 0);
            Platform::SceneObject& splat =
                GetScene().Instantiate(*SplatoonEffectHolderStandart, at, glm::quat(1, 0, 0, 0));
            BallBase* ball = spawner->BallSlot.Get();
            auto* holder = splat.GetComponent<SplatoonEffectHolder>();
            if (holder && ball && ball->MeshRenderer)
                holder->SetColor(
                    ball->MeshRenderer->GetMaterial().GetColor(Platform::Material::MainColor));
        }
        StartRoutine(SpawningTamer(Platform::Ref<BallSpawner>(spawner)));
    }
    // Every spawner planted mid-battle starts a tamer, whose routine frame
    // it holds while it stands; the frames come from the recycled blocks.
    Platform::Recycled::Reserve(TamerFrameRoom,
                                static_cast<std::size_t>(std::max(0, PooledSpawners)));
    // Balls and spawners are destroyed mid-battle from the first bursts on.
    GetScene().ReserveDestroyRoom(ReservedDestroyObjects, ReservedDestroyComponents);
    // After the pool is warm: its objects wake and sleep mid-battle.
    GetScene().ReserveHookRoom();
}

void BallSpawnerSystem::ReserveLists(std::size_t levelSpawners) {
    // Each team may come to hold every spawner there is; a burst's searches
    // meet a handful. Made at the load, so that planting mid-battle does
    // not grow them.
    std::size_t most = levelSpawners + static_cast<std::size_t>(std::max(0, PooledSpawners));
    for (auto& [team, list] : spawnersTeam) list.reserve(most);
    if (nearLists.empty()) nearLists.emplace_back();
    nearLists.front().found.reserve(ReservedNearColliders);
    nearLists.front().near.reserve(ReservedNearColliders);
}

void BallSpawnerSystem::PrewarmPool(const std::vector<BallSpawner*>& levelSpawners) {
    auto& pool = GetScene().GetService<Platform::ObjectPool>();
    auto count = [](std::int32_t n) { return static_cast<std::size_t>(std::max(0, n)); };
    // Ball kinds in order of first use, with how many to have ready.
    std::vector<std::pair<Platform::Template*, std::size_t>> balls;
    auto want = [&](Platform::Template* kind, std::size_t n) {
        if (!kind) return;
        auto it = std::find_if(balls.begin(), balls.end(),
                               [&](const auto& entry) { return entry.first == kind; });
        if (it == balls.end())
            balls.emplace_back(kind, n);
        else
            it->second += n;
    };
    for (BallSpawner* spawner : levelSpawners)
        want(spawner->BallTypeSpawning, count(PooledBallsPerSpawner));
    if (ballSpawner && coloringBallSpawner) {
        pool.Prewarm(*ballSpawner, count(PooledSpawners));
        want(TemplateField(*ballSpawner, "BallTypeSpawning"), count(PooledBalls));
    }
    for (auto& [kind, n] : balls) {
        pool.Prewarm(*kind, n);
        if (Platform::Template* splash = TemplateField(*kind, "SplatoonEffectHolder"))
            pool.Prewarm(*splash, count(PooledSplashes));
    }
}

void BallSpawnerSystem::ForceCreatingBall(BallSpawner& spawner) {
    if (spawner.Removed()) return;
    // A ball still lying here would be left behind unreachable under the
    // new one: it goes back to the pool.
    if (BallBase* lying = spawner.BallSlot.Get(); lying && !lying->CurrentUnit) {
        Platform::Tween::KillAll(lying->GetTransform());
        GetScene().GetService<Platform::ObjectPool>().Despawn(lying->GetSceneObject());
    }
    spawner.BallSlot.Reset();
    CreateBall(spawner);
}

void BallSpawnerSystem::CreateBall(BallSpawner& spawner) {
    Platform::Template* source = spawner.BallTypeSpawning;
    if (!source) {
        Platform::Log::Error("balls",
                             "[{}] BallSpawner.BallTypeSpawning is not set; no ball is laid",
                             spawner.GetSceneObject().Path());
        return;
    }
    float height = FirstChildHeight(*source);
    glm::vec3 at = spawner.GetTransform().Position() + glm::vec3(0, height * 0.5f, 0);
    auto& pool = GetScene().GetService<Platform::ObjectPool>();
    Platform::SceneObject& object = pool.Spawn(*source, at, glm::quat(1, 0, 0, 0));
    BallBase* ball = object.GetComponent<BallBase>();
    if (!ball) {
        Platform::Log::Error("balls",
                             "[{}] BallSpawner.BallTypeSpawning ({}) has no ball component",
                             spawner.GetSceneObject().Path(), source->File());
        pool.Despawn(object);
        return;
    }
    ball->Initialize();
    if (coloringBallSpawner) {
        ball->SetTeamID(spawner.TeamID());
        if (ball->MeshRenderer)
            coloringSignal->Dispatch(&ball->MeshRenderer->GetMaterial(), spawner.TeamID());
    }
    spawner.BallSlot = Platform::Ref<BallBase>(ball);
}

Platform::Routine BallSpawnerSystem::SpawningTamer(Platform::Ref<BallSpawner> spawner) {
    auto gone = [](const Platform::Ref<BallSpawner>& s) { return !s || s->Removed(); };
    auto emptyOrGone = [spawner, gone] { return gone(spawner) || !spawner->BallSlot; };
    while (!gone(spawner)) {
        co_await Platform::WaitUntil(emptyOrGone);
        if (gone(spawner)) co_return;
        // The cool-down is read when the wait starts: a later recompute
        // applies from the next wait.
        float coldown = spawner->ColdownSpawn;
        co_await Platform::WaitForSeconds(coldown);
        // A ball forced onto the spawner meanwhile is not covered by another.
        if (!gone(spawner) && !spawner->BallSlot) CreateBall(*spawner);
    }
}

void BallSpawnerSystem::AddSpawnPoint(Platform::Transform* newPointForSpawn, std::int32_t teamID) {
    if (!newPointForSpawn) return;
    Platform::Scene& scene = GetScene();
    auto& physics = scene.GetService<Platform::PhysicsWorld>();
    glm::vec3 p = newPointForSpawn->Position();

    // Spawners of other teams near the burst are wiped out; an own one
    // there means the team holds this ground already.
    // Both lists are kept between bursts. Removing spawners runs listeners
    // that may start another burst: that one works on lists of its own.
    if (nearLists.size() <= plantingDepth) nearLists.emplace_back();
    NearLists& lists = nearLists[plantingDepth];
    struct Depth {
        std::size_t& depth;
        explicit Depth(std::size_t& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } nested(plantingDepth);
    std::vector<Platform::Ref<BallSpawner>>& near = lists.near;
    near.clear();
    physics.OverlapSphere(p, SpawnerClearRadius, lists.found);
    for (Platform::Collider* collider : lists.found) {
        BallSpawner* s = collider->GetSceneObject().GetComponent<BallSpawner>();
        if (!s || s->Removed()) continue;
        if (std::find(near.begin(), near.end(), s) == near.end()) near.emplace_back(s);
    }
    bool ownNear = false;
    for (auto& ref : near) {
        BallSpawner* s = ref.Get();
        if (!s) continue;
        if (s->TeamID() == teamID)
            ownNear = true;
        else
            RemoveSpawner(*s);
    }
    if (ownNear) return;

    if (!ballSpawner) {
        Platform::Log::Error("balls",
                             "BallSpawnerSystem.ballSpawner is not set; no spawner is planted");
        return;
    }
    glm::vec3 origin = p + glm::vec3(0, 1, 0);
    Platform::RaycastHit hit;
    glm::vec3 spawnPoint = physics.Raycast(origin, glm::vec3(0, -1, 0), FloorRayLength, layer, hit)
                               ? hit.point
                               : origin;
    Platform::SceneObject& object = scene.GetService<Platform::ObjectPool>().Spawn(
        *ballSpawner, spawnPoint, glm::quat(1, 0, 0, 0));
    BallSpawner* spawner = object.GetComponent<BallSpawner>();
    if (!spawner) {
        Platform::Log::Error("balls",
                             "BallSpawnerSystem.ballSpawner ({}) has no BallSpawner component",
                             ballSpawner->File());
        scene.Destroy(object);
        return;
    }
    spawner->SetTeamID(teamID);
    PaintPad(*spawner);
    // A team number beyond the four the map starts with gets its key here,
    // so a fifth team plants and reloads like the others.
    spawnersTeam[teamID].emplace_back(spawner);
    RecomputeColdowns();
    StartRoutine(SpawningTamer(Platform::Ref<BallSpawner>(spawner)));
}

void BallSpawnerSystem::RemoveSpawner(BallSpawner& spawner) {
    if (auto it = spawnersTeam.find(spawner.TeamID()); it != spawnersTeam.end()) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), &spawner), list.end());
    }
    if (BallBase* lying = spawner.BallSlot.Get()) GetScene().Destroy(lying->GetSceneObject());
    spawner.MarkRemoved();
    bool levelSpawner = game && std::find(game->BallSpawns.begin(), game->BallSpawns.end(),
                                          &spawner) != game->BallSpawns.end();
    // The computer characters keep looking at the level's spawners: one of
    // those stays, switched off and empty, so it reads as a spawner without
    // a ball instead of vanishing under them.
    if (levelSpawner)
        spawner.GetSceneObject().SetActive(false);
    else
        GetScene().Destroy(spawner.GetSceneObject());
}

void BallSpawnerSystem::RecomputeColdowns() {
    for (auto& [team, list] : spawnersTeam) {
        float coldown = config ? config->DefaultTimeSpawn + config->MultiplyPerBallSpawners *
                                                                static_cast<float>(list.size())
                               : 0.0f;
        for (auto& s : list)
            if (s) s->ColdownSpawn = coldown;
    }
}

void BallSpawnerSystem::PaintPad(BallSpawner& spawner) {
    if (spawner.Pad) coloringSignal->Dispatch(&spawner.Pad->GetMaterial(), spawner.TeamID());
}

}  // namespace Arena
