#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/assets/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace Platform {
namespace {

constexpr float TwoPi = 6.28318530718f;
// Seconds for a pose (walk, carry, dance) to fade fully in or out.
constexpr float CrossFadeTime = 0.15f;
constexpr float BreathsPerSecond = 0.25f;
constexpr float DanceBeatsPerSecond = 2.0f;

constexpr std::array<std::string_view, 13> RoleNames = {
    "Hips",       "Spine",  "Chest",      "Head",       "UpperArm.L", "UpperArm.R", "LowerArm.L",
    "LowerArm.R", "Hand.R", "UpperLeg.L", "UpperLeg.R", "LowerLeg.L", "LowerLeg.R"};

// Angles below are degrees about the bone's local axes. A hanging limb
// swings forward for a negative X angle; a left arm rises sideways for a
// negative Z angle and a right arm for a positive one.
constexpr float WalkLegSwing = 30.0f;
constexpr float WalkKneeBend = 40.0f;
constexpr float WalkArmSwing = 25.0f;
constexpr float WalkHipsBob = 0.03f;
constexpr float CarryUpperArm = -95.0f;
constexpr float CarryLowerArm = -40.0f;
constexpr float ThrowWindUp = -170.0f;
constexpr float ThrowRelease = -30.0f;
constexpr float ThrowChestTwist = 25.0f;

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

float Approach(float value, float target, float maxStep) {
    return value + std::clamp(target - value, -maxStep, maxStep);
}

// The last driven rotation worked out for each bone role: characters of one
// template breathe in step (their clocks start together), so the next
// animator often asks for the very same rotation of a bone and takes it
// from here. The key is the exact bits of what the rotation is made from.
struct DrivenRotation {
    glm::vec3 euler{0.0f};
    glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool valid = false;
};
thread_local std::array<DrivenRotation, RoleNames.size()> lastDriven;

glm::quat Driven(DrivenRotation& last, const glm::quat& rest, const glm::vec3& euler) {
    if (!last.valid || !SameBits(last.euler, euler) || !SameBits(last.rest, rest)) {
        last.euler = euler;
        last.rest = rest;
        last.rotation = rest * Transform::FromEuler(euler);
        last.valid = true;
    }
    return last.rotation;
}

Transform* FindByName(const Transform& root, std::string_view name) {
    for (int i = 0; i < root.ChildCount(); ++i) {
        Transform& child = root.GetChild(i);
        if (child.GetSceneObject().Name() == name) return &child;
        if (Transform* found = FindByName(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// --- Parameters ----------------------------------------------------------------

Animator::Parameter* Animator::Find(std::string_view name) {
    for (auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::Find(std::string_view name) const {
    return const_cast<Animator*>(this)->Find(name);
}

Animator::Parameter& Animator::Obtain(std::string_view name, Kind kind) {
    if (Parameter* p = Find(name)) {
        bool flags = (p->kind == Kind::Bool || p->kind == Kind::Trigger) &&
                     (kind == Kind::Bool || kind == Kind::Trigger);
        if (p->kind != kind && !flags) {
            // Keeps playing rather than stopping the game on a content slip,
            // but says so: a float read as an int is nearly always a typo.
            Log::Warning("animation", "[{}] Animator parameter \"{}\" changes kind",
                         GetSceneObject().Path(), name);
            p->kind = kind;
        }
        return *p;
    }
    // Room for a character's whole set at its first parameter (set while the
    // level loads), so that one first set mid-battle does not grow the list.
    if (parameters.capacity() == 0) parameters.reserve(ReservedParameters);
    parameters.push_back(Parameter{std::string(name), kind});
    return parameters.back();
}

void Animator::SetFloat(std::string_view name, float value) {
    Obtain(name, Kind::Float).f = value;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    Parameter& p = Obtain(name, Kind::Float);
    if (dampTime <= 0.0f) {
        p.f = value;
        return;
    }
    p.f += (value - p.f) * (1.0f - std::exp(-std::max(0.0f, deltaTime) / dampTime));
}

float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = Find(name);
    return p && p->kind == Kind::Float ? p->f : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    Parameter* p = Find(name);
    if (p && p->kind == Kind::Trigger)
        p->b = value;
    else
        Obtain(name, Kind::Bool).b = value;
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Find(name);
    return p && (p->kind == Kind::Bool || p->kind == Kind::Trigger) && p->b;
}

void Animator::SetInteger(std::string_view name, std::int32_t value) {
    Obtain(name, Kind::Int).i = value;
}

std::int32_t Animator::GetInteger(std::string_view name) const {
    const Parameter* p = Find(name);
    return p && p->kind == Kind::Int ? p->i : 0;
}

void Animator::SetTrigger(std::string_view name) {
    Parameter* p = Find(name);
    if (p && p->kind == Kind::Bool)
        p->b = true;
    else
        Obtain(name, Kind::Trigger).b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = Find(name); p && (p->kind == Kind::Trigger || p->kind == Kind::Bool))
        p->b = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    return GetBool(name);
}

// --- Pose driver -----------------------------------------------------------------

Transform* Animator::FindBone(std::string_view role) const {
    for (int i = 0; i < BoneCount; ++i)
        if (RoleNames[static_cast<std::size_t>(i)] == role)
            return bones[static_cast<std::size_t>(i)].transform.Get();
    return nullptr;
}

void Animator::BindBones() {
    bound = true;
    for (int i = 0; i < BoneCount; ++i) {
        std::string_view role = RoleNames[static_cast<std::size_t>(i)];
        Transform* bone = nullptr;
        for (auto& entry : BoneMap)
            if (entry.Bone == role) bone = entry.Target.Get();
        if (!bone) bone = FindByName(GetTransform(), role);
        Bone& b = bones[static_cast<std::size_t>(i)];
        b.transform = Ref<Transform>(bone);
        b.written = false;
        if (bone) {
            b.restRotation = bone->LocalRotation();
            b.restPosition = bone->LocalPosition();
        }
    }
    for (auto& entry : BoneMap) {
        if (std::find(RoleNames.begin(), RoleNames.end(), entry.Bone) == RoleNames.end())
            Log::Warning("animation", "[{}] Animator BoneMap: \"{}\" is not a bone role",
                         GetSceneObject().Path(), entry.Bone);
    }
}

void Animator::CheckFields(std::vector<FieldProblem>& problems) const {
    for (std::size_t i = 0; i < BoneMap.size(); ++i)
        if (std::find(RoleNames.begin(), RoleNames.end(), BoneMap[i].Bone) == RoleNames.end()) {
            std::string roles;
            for (std::string_view r : RoleNames)
                roles += (roles.empty() ? "" : ", ") + std::string(r);
            problems.push_back({"BoneMap[" + std::to_string(i) + "].Bone",
                                "\"" + BoneMap[i].Bone + "\" is not a bone role (" + roles + ")"});
        }
}

void Animator::OnStart() {
    if (!bound) BindBones();
}

void Animator::OnEnable() {
    // A throw cut short by a ragdoll fall does not resume on getting up.
    throwTime = -1.0f;
}

void Animator::Advance(float dt) {
    clock += dt;
    float fade = dt / CrossFadeTime;
    walkWeight = Approach(walkWeight, std::clamp(GetFloat("Move"), 0.0f, 1.0f), fade);
    carryWeight = Approach(carryWeight, GetBool("Has Ball") ? 1.0f : 0.0f, fade);
    danceWeight = Approach(danceWeight, GetBool("Dancing") ? 1.0f : 0.0f, fade);
    walkPhase = std::fmod(walkPhase + dt * WalkCyclesPerSecond * TwoPi * walkWeight, TwoPi);

    if (throwTime >= 0.0f) {
        throwTime += dt;
        if (throwTime >= ThrowSwingTime) throwTime = -1.0f;
    }
    Parameter* trigger = Find("Throw");
    bool set = trigger && trigger->b;
    if (throwTime < 0.0f && set) {
        if (trigger->kind == Kind::Trigger) {
            throwTime = 0.0f;
            trigger->b = false;
            set = false;
        } else if (!throwWasSet) {
            throwTime = 0.0f;
        }
    }
    throwWasSet = set;
}

Animator::Pose Animator::Compose() const {
    Pose pose;
    auto& e = pose.euler;
    // Idle breathing.
    float breath = std::sin(clock * TwoPi * BreathsPerSecond);
    e[Spine].x += 1.5f * breath;
    e[Chest].x += 1.0f * breath;
    e[UpperArmL].z -= 2.0f + 1.5f * breath;
    e[UpperArmR].z += 2.0f + 1.5f * breath;

    // Walk.
    float s = std::sin(walkPhase) * walkWeight;
    e[UpperLegL].x += -WalkLegSwing * s;
    e[UpperLegR].x += WalkLegSwing * s;
    e[LowerLegL].x += WalkKneeBend * std::max(0.0f, s);
    e[LowerLegR].x += WalkKneeBend * std::max(0.0f, -s);
    e[UpperArmL].x += WalkArmSwing * s;
    e[UpperArmR].x += -WalkArmSwing * s;
    e[LowerArmL].x += -15.0f * walkWeight;
    e[LowerArmR].x += -15.0f * walkWeight;
    pose.hipsLift = WalkHipsBob * walkWeight * 0.5f * (1.0f - std::cos(2.0f * walkPhase));

    // Carrying: the right arm held up in front.
    e[UpperArmR] = glm::mix(e[UpperArmR], glm::vec3(CarryUpperArm, 0.0f, 10.0f), carryWeight);
    e[LowerArmR] = glm::mix(e[LowerArmR], glm::vec3(CarryLowerArm, 0.0f, 0.0f), carryWeight);

    // Dance: arms up and waving, hips swaying, knees bouncing on the beat.
    if (danceWeight > 0.0f) {
        float beat = clock * TwoPi * DanceBeatsPerSecond;
        float bounce = 0.5f * (1.0f + std::sin(2.0f * beat));
        Pose dance;
        auto& d = dance.euler;
        d[UpperArmL] = {0.0f, 0.0f, -(140.0f + 15.0f * std::sin(beat))};
        d[UpperArmR] = {0.0f, 0.0f, 140.0f + 15.0f * std::sin(beat + 3.14159f)};
        d[LowerArmL] = {0.0f, 0.0f, -20.0f};
        d[LowerArmR] = {0.0f, 0.0f, 20.0f};
        d[Hips] = {0.0f, 15.0f * std::sin(beat * 0.5f), 0.0f};
        d[Chest] = {0.0f, -10.0f * std::sin(beat * 0.5f), 5.0f * std::sin(beat)};
        d[Head] = {0.0f, 0.0f, 8.0f * std::sin(beat)};
        d[UpperLegL] = d[UpperLegR] = {-15.0f * bounce, 0.0f, 0.0f};
        d[LowerLegL] = d[LowerLegR] = {30.0f * bounce, 0.0f, 0.0f};
        for (int i = 0; i < BoneCount; ++i) e[i] = glm::mix(e[i], d[i], danceWeight);
        pose.hipsLift = glm::mix(pose.hipsLift, -0.05f * bounce, danceWeight);
    }

    // Throw: wind the arm up and back, then whip it forward and down.
    if (throwTime >= 0.0f) {
        float p = throwTime / ThrowSwingTime;
        float arm = p < 0.35f
                        ? glm::mix(CarryUpperArm, ThrowWindUp, p / 0.35f)
                        : glm::mix(ThrowWindUp, ThrowRelease, std::min(1.0f, (p - 0.35f) / 0.3f));
        float twist = p < 0.35f ? ThrowChestTwist * p / 0.35f
                                : glm::mix(ThrowChestTwist, -ThrowChestTwist,
                                           std::min(1.0f, (p - 0.35f) / 0.3f));
        // The last quarter hands back to the underlying pose.
        float weight = p < 0.75f ? 1.0f : (1.0f - p) / 0.25f;
        e[UpperArmR] = glm::mix(e[UpperArmR], glm::vec3(arm, 0.0f, 10.0f), weight);
        e[LowerArmR] = glm::mix(e[LowerArmR], glm::vec3(-20.0f, 0.0f, 0.0f), weight);
        e[Chest].y = glm::mix(e[Chest].y, twist, weight);
    }
    return pose;
}

void Animator::Write(const Pose& pose) {
    auto& driven = lastDriven;  // one look-up of the thread's table per character
    for (int i = 0; i < BoneCount; ++i) {
        Bone& b = bones[static_cast<std::size_t>(i)];
        Transform* t = b.transform.Get();
        if (!t) continue;
        const glm::vec3& euler = pose.euler[static_cast<std::size_t>(i)];
        glm::vec3 position = b.restPosition;
        if (i == Hips) position.y += pose.hipsLift;
        // Most bones hold still most of the time (a standing character only
        // breathes with its spine and arms). Unchanged angles on a bone that
        // nobody else turned since give the rotation it already has.
        glm::quat current = t->LocalRotation();
        if (b.written && SameBits(euler, b.writtenEuler) && SameBits(current, b.writtenRotation)) {
            t->SetLocalPosition(position);
            continue;
        }
        t->SetLocalPositionAndRotation(
            position, Driven(driven[static_cast<std::size_t>(i)], b.restRotation, euler));
        b.writtenEuler = euler;
        b.writtenRotation = t->LocalRotation();
        b.written = true;
    }
}

void Animator::LateUpdate() {
    if (!bound) BindBones();
    float dt = GetScene().GetTime().deltaTime * std::max(0.0f, speed);
    Advance(dt);
    Write(Compose());
}

void Animator::VisitFields(FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("WalkCyclesPerSecond", WalkCyclesPerSecond);
    v.Field("BoneMap", BoneMap);
}

PLATFORM_REGISTER_COMPONENT(Animator)

}  // namespace Platform
