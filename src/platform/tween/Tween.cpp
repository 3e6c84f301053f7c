/*
 * Builds tweens over a transform's position, rotation or scale, or over a caller's own value, and
 * carries out the calls made on a tween's handle. Each factory makes a channel, which knows how to
 * read a starting value and write an eased one, and Tween::Start puts it in a shared core that it
 * hands to the scene's TweenService. The handle returned points at that same core, so settings and
 * control calls made afterwards act on the tween already registered. A channel must capture its
 * start before it is applied, since the end is fixed at creation but the start is not. The routine
 * waits at the end watch a core without owning it.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Random.h"
#include "platform/tween/TweenService.h"
#include "platform/tween/detail/TweenCore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Platform {
namespace {

using detail::TweenChannel;

enum class VectorProperty { Position, LocalPosition, LocalScale };

glm::vec3 Read(const Transform& t, VectorProperty p) {
    switch (p) {
        case VectorProperty::Position:
            return t.Position();
        case VectorProperty::LocalPosition:
            return t.LocalPosition();
        case VectorProperty::LocalScale:
            return t.LocalScale();
    }
    return {};
}

void Write(Transform& t, VectorProperty p, const glm::vec3& v) {
    switch (p) {
        case VectorProperty::Position:
            t.SetPosition(v);
            break;
        case VectorProperty::LocalPosition:
            t.SetLocalPosition(v);
            break;
        case VectorProperty::LocalScale:
            t.SetLocalScale(v);
            break;
    }
}

// Moves one vector of the transform in a straight line from the captured start to the end. From 2
// to 10, an eased fraction of 0.25 gives 4; an overshooting curve that returns 1.1 gives 10.8, so
// the fraction is deliberately not clamped here.
class VectorChannel final : public TweenChannel {
public:
    VectorChannel(VectorProperty p, const glm::vec3& to) : property(p), end(to) {}
    void CaptureStart(Transform& t) override { start = Read(t, property); }
    void Apply(Transform& t, float eased) override {
        Write(t, property, start + (end - start) * eased);
    }

private:
    VectorProperty property;
    glm::vec3 start{0.0f};
    glm::vec3 end;
};

// Turns the transform in world or local space, as chosen at creation. The same choice governs both
// the read and the write, so start and end are in one space.
class RotationChannel final : public TweenChannel {
public:
    RotationChannel(bool w, const glm::quat& to) : world(w), end(to) {}
    void CaptureStart(Transform& t) override {
        start = world ? t.Rotation() : t.LocalRotation();
        // The shortest arc: q and -q are the same rotation.
        if (glm::dot(start, end) < 0.0f) end = -end;
    }
    void Apply(Transform& t, float eased) override {
        // The ends bypass slerp and give the stored values themselves. This also holds a curve
        // that passes beyond 1 at the end rotation, so OutBack or OutElastic does not swing past
        // the target as it does for vectors.
        glm::quat q = eased >= 1.0f   ? end
                      : eased <= 0.0f ? start
                                      : glm::normalize(glm::slerp(start, end, eased));
        if (world)
            t.SetRotation(q);
        else
            t.SetLocalRotation(q);
    }

private:
    bool world;
    glm::quat start{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat end;
};

// Drives a float through the caller's functions and ignores the transform. The getter runs only
// when the start is captured, the setter on each apply, so a value changed elsewhere in between is
// overwritten. Both functions must be non-empty: calling an empty std::function throws.
class FloatFunctionChannel final : public TweenChannel {
public:
    FloatFunctionChannel(std::function<float()> g, std::function<void(float)> s, float to)
        : get(std::move(g)), set(std::move(s)), end(to) {}
    void CaptureStart(Transform&) override { start = get(); }
    void Apply(Transform&, float eased) override { set(start + (end - start) * eased); }

private:
    std::function<float()> get;
    std::function<void(float)> set;
    float start = 0.0f;
    float end;
};

// The same scheme as the float channel, for a vector: one read at capture, then a write per apply,
// with all three components sharing the eased fraction.
class VectorFunctionChannel final : public TweenChannel {
public:
    VectorFunctionChannel(std::function<glm::vec3()> g, std::function<void(const glm::vec3&)> s,
                          const glm::vec3& to)
        : get(std::move(g)), set(std::move(s)), end(to) {}
    void CaptureStart(Transform&) override { start = get(); }
    void Apply(Transform&, float eased) override { set(start + (end - start) * eased); }

private:
    std::function<glm::vec3()> get;
    std::function<void(const glm::vec3&)> set;
    glm::vec3 start{0.0f};
    glm::vec3 end;
};

// A random unit vector. Points are drawn in a cube and those outside the unit ball rejected,
// because normalizing the cube's corners too would favour the diagonals.
glm::vec3 RandomDirection() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        glm::vec3 v(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                    Random::Range(-1.0f, 1.0f));
        float length = glm::length(v);
        // The lower bound keeps the division away from a length near zero. About half of the draws
        // pass, so eight failures in a row are rare; the fixed axis below then ends the search.
        if (length > 1e-3f && length <= 1.0f) return v / length;
    }
    return {1.0f, 0.0f, 0.0f};
}

// The shake's path lives in recycled blocks, like the channel that holds it.
using ShakeOffsets = std::vector<glm::vec3, Recycled::Allocator<glm::vec3>>;

// The shake's path: offsets from the start value at evenly spaced times,
// beginning and ending at zero. Each shake turns back from the previous
// one, deviating by up to `randomness` degrees.
ShakeOffsets ShakePath(const glm::vec3& strength, int vibrato, float randomness, bool fadeOut) {
    // At least one shake, so the path has three points or more and OffsetAt has segments to walk.
    int shakes = std::max(1, vibrato);
    float maxDeviation = glm::radians(std::clamp(randomness, 0.0f, 180.0f));
    ShakeOffsets path;
    // One point per shake, plus the zero at each end.
    path.reserve(static_cast<std::size_t>(shakes) + 2);
    path.emplace_back(0.0f);
    glm::vec3 direction = RandomDirection();
    for (int i = 0; i < shakes; ++i) {
        if (i > 0) {
            glm::vec3 back = -direction;
            glm::vec3 side = RandomDirection();
            // Drops the part of side that lies along back, leaving a perpendicular. With both at
            // unit length, the cosine and sine mix below turns back by exactly angle and keeps the
            // direction at unit length for the next round: 0 degrees goes straight back, 90 goes
            // fully sideways.
            side -= glm::dot(side, back) * back;
            float sideLength = glm::length(side);
            float angle = Random::Range(-maxDeviation, maxDeviation);
            // When side is nearly parallel to back, no usable perpendicular remains and dividing
            // by its length would blow up, so the shake goes straight back.
            direction = sideLength > 1e-4f
                            ? back * std::cos(angle) + (side / sideLength) * std::sin(angle)
                            : back;
        }
        // With four shakes the factors are 1, 0.75, 0.5 and 0.25; the closing zero point finishes
        // the fade.
        float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
        // Strength is applied per axis and only to the stored point, so an axis of strength 0
        // stays still while direction itself remains a unit vector.
        path.push_back(direction * strength * fade);
    }
    path.emplace_back(0.0f);
    return path;
}

// Adds the path's offsets to the captured start. The path is drawn once at creation, so replaying
// the channel repeats the same shake.
class ShakeChannel final : public TweenChannel {
public:
    ShakeChannel(VectorProperty p, ShakeOffsets offsets) : property(p), path(std::move(offsets)) {}
    void CaptureStart(Transform& t) override { start = Read(t, property); }
    void Apply(Transform& t, float eased) override { Write(t, property, start + OffsetAt(eased)); }

private:
    // Linear interpolation between neighbouring path points. Four shakes give six points and five
    // segments: t = 0.5 gives at = 2.5, so index 2 and f = 0.5, halfway between points 2 and 3.
    // Outside the open range the offset is exactly zero, which puts the value back at its start.
    glm::vec3 OffsetAt(float t) const {
        if (t <= 0.0f || t >= 1.0f) return glm::vec3(0.0f);
        float segments = static_cast<float>(path.size() - 1);
        float at = t * segments;
        // A t just below 1 can round up to the full segment count; the cap keeps index + 1 inside
        // the path.
        auto index = std::min(static_cast<std::size_t>(at), path.size() - 2);
        float f = at - static_cast<float>(index);
        return path[index] + (path[index + 1] - path[index]) * f;
    }

    VectorProperty property;
    ShakeOffsets path;
    glm::vec3 start{0.0f};
};

Tween Shake(Tween (*start)(Transform&, std::unique_ptr<TweenChannel>, float, Ease),
            Transform& target, VectorProperty property, float duration, const glm::vec3& strength,
            int vibrato, float randomness, bool fadeOut) {
    auto channel =
        std::make_unique<ShakeChannel>(property, ShakePath(strength, vibrato, randomness, fadeOut));
    // Linear, not DefaultEase: the path's points are evenly spaced in time, and an easing curve
    // would crowd the shakes towards one end.
    return start(target, std::move(channel), duration, Ease::Linear);
}

}  // namespace

// --- Factories ---------------------------------------------------------------

namespace {

// UI is drawn from RectTransforms, upright: a tween whose effect a widget
// cannot show would run and show nothing, so say so (once per object and
// kind, a shake may be started on every hit).
void WarnIfNotShown(const Transform& target, bool rotation) {
    const SceneObject& object = target.GetSceneObject();
    const char* why = nullptr;
    if (object.GetComponent<RectTransform>()) {
        if (rotation) why = "UI elements are drawn upright: a rotation tween shows nothing";
    } else if (object.GetComponentInParent<Canvas>()) {
        why = "it is under a Canvas but has no RectTransform: UI is drawn from RectTransforms";
    }
    if (!why) return;
    // Keyed by path and not by pointer, so an object recreated at the same path does not warn
    // again. The kind is part of the key, so a rotation warning does not silence one for another
    // transform tween.
    static std::set<std::pair<std::string, bool>> warned;
    if (!warned.emplace(object.Path(), rotation).second) return;
    Log::Warning("tween", "[{}] a {} tween cannot be seen: {}", object.Path(),
                 rotation ? "rotation" : "transform", why);
}

}  // namespace

// The common end of all the factories. The starting value is not read here, only the end is known;
// a negative duration is stored as zero.
Tween Tween::Start(Transform& target, std::unique_ptr<TweenChannel> channel, float duration,
                   Ease ease) {
    // Tween::To drives a value of the caller's; only the transform's own
    // values need to be visible.
    bool custom = dynamic_cast<const FloatFunctionChannel*>(channel.get()) ||
                  dynamic_cast<const VectorFunctionChannel*>(channel.get());
    if (!custom)
        WarnIfNotShown(target, dynamic_cast<const RotationChannel*>(channel.get()) != nullptr);
    // The core and its shared count in one recycled block.
    auto core = std::allocate_shared<detail::TweenCore>(Recycled::Allocator<detail::TweenCore>());
    core->target = Ref<Transform>(&target);
    core->channel = std::move(channel);
    core->duration = std::max(0.0f, duration);
    core->ease = ease;
    target.GetSceneObject().GetScene().GetService<TweenService>().Add(core);
    return Tween(std::move(core));
}

Tween Tween::Move(Transform& target, const glm::vec3& to, float duration) {
    return Start(target, std::make_unique<VectorChannel>(VectorProperty::Position, to), duration,
                 DefaultEase);
}

Tween Tween::LocalMove(Transform& target, const glm::vec3& to, float duration) {
    return Start(target, std::make_unique<VectorChannel>(VectorProperty::LocalPosition, to),
                 duration, DefaultEase);
}

// The angles become a quaternion, so whole turns are lost and the shorter way is taken: from 0 to
// 270 degrees about one axis turns 90 the other way, and to 360 does not turn at all.
Tween Tween::Rotate(Transform& target, const glm::vec3& toEulerDegrees, float duration) {
    return Start(target,
                 std::make_unique<RotationChannel>(true, Transform::FromEuler(toEulerDegrees)),
                 duration, DefaultEase);
}

Tween Tween::LocalRotate(Transform& target, const glm::vec3& toEulerDegrees, float duration) {
    return Start(target,
                 std::make_unique<RotationChannel>(false, Transform::FromEuler(toEulerDegrees)),
                 duration, DefaultEase);
}

Tween Tween::LocalScale(Transform& target, const glm::vec3& to, float duration) {
    return Start(target, std::make_unique<VectorChannel>(VectorProperty::LocalScale, to), duration,
                 DefaultEase);
}

Tween Tween::LocalScale(Transform& target, float to, float duration) {
    return LocalScale(target, glm::vec3(to), duration);
}

// Shakes the local position, so the offsets are measured in the parent's space.
Tween Tween::ShakePosition(Transform& target, float duration, const glm::vec3& strength,
                           int vibrato, float randomness, bool fadeOut) {
    return Shake(&Tween::Start, target, VectorProperty::LocalPosition, duration, strength, vibrato,
                 randomness, fadeOut);
}

Tween Tween::ShakePosition(Transform& target, float duration, float strength, int vibrato,
                           float randomness, bool fadeOut) {
    return ShakePosition(target, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

// The strength is added to the scale, not multiplied: 0.2 on a scale of 1 stays between 0.8 and
// 1.2 on each axis.
Tween Tween::ShakeScale(Transform& target, float duration, const glm::vec3& strength, int vibrato,
                        float randomness, bool fadeOut) {
    return Shake(&Tween::Start, target, VectorProperty::LocalScale, duration, strength, vibrato,
                 randomness, fadeOut);
}

Tween Tween::ShakeScale(Transform& target, float duration, float strength, int vibrato,
                        float randomness, bool fadeOut) {
    return ShakeScale(target, duration, glm::vec3(strength), vibrato, randomness, fadeOut);
}

// The owner's value is not touched; it supplies the scene whose service runs the tween and is
// recorded as its target. Whatever the two functions refer to must live as long as the tween may
// call them.
Tween Tween::To(Transform& owner, std::function<float()> get, std::function<void(float)> set,
                float to, float duration) {
    return Start(owner, std::make_unique<FloatFunctionChannel>(std::move(get), std::move(set), to),
                 duration, DefaultEase);
}

Tween Tween::To(Transform& owner, std::function<glm::vec3()> get,
                std::function<void(const glm::vec3&)> set, const glm::vec3& to, float duration) {
    return Start(owner, std::make_unique<VectorFunctionChannel>(std::move(get), std::move(set), to),
                 duration, DefaultEase);
}

namespace {

// Acts on every tween of `target` through the service's kept list, so that
// killing the tweens of a ball that bursts asks for no memory. A callback
// run by `act` may start or kill tweens; a nested call takes a fresh list.
template <class Act>
void ForEachTweenOf(Transform& target, Act act) {
    // Without a service in the scene there is nothing to act on, and none is asked for.
    auto* service = target.GetSceneObject().GetScene().TryGetService<TweenService>();
    if (!service) return;
    std::vector<Tween> found = service->TakeFoundList();
    // The handles are gathered before the first act, so callbacks that start or kill tweens cannot
    // disturb the loop. A tween started by such a callback is not in the list and is left alone.
    service->TweensOf(target, found);
    for (Tween& t : found) act(t);
    service->GiveBackFoundList(std::move(found));
}

}  // namespace

void Tween::KillAll(Transform& target, bool complete) {
    ForEachTweenOf(target, [complete](Tween& t) { t.Kill(complete); });
}

void Tween::RewindAll(Transform& target) {
    ForEachTweenOf(target, [](Tween& t) { t.Rewind(); });
}

// --- Settings ------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (core) core->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (core) core->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (core) {
        // Any negative count is stored as -1 and zero is raised to one: -5 becomes -1, 0 becomes
        // 1, 3 stays 3.
        core->loops = loops < 0 ? -1 : std::max(1, loops);
        core->loopType = type;
    }
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (core) core->autoKill = autoKill;
    return *this;
}

// Holds a single callback: a second call replaces the first. Like the other settings, it does
// nothing on an empty handle.
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (core) core->onComplete = std::move(callback);
    return *this;
}

// --- Control
// -------------------------------------------------------------------

void Tween::Kill(bool complete) {
    // A tween already dead is left alone, so killing it twice cannot complete it a second time.
    if (!core || !core->Alive()) return;
    // Completion comes before the killed mark, so it runs on a tween not yet marked dead.
    if (complete) core->Complete();
    core->killed = true;
}

void Tween::Rewind() {
    if (core && core->Alive()) core->Rewind();
}

// Unlike Rewind, this also clears the pause, so a paused tween runs again from the start.
void Tween::Restart() {
    if (!core || !core->Alive()) return;
    core->Rewind();
    core->paused = false;
}

void Tween::Pause() {
    if (core && core->Alive()) core->paused = true;
}

void Tween::Play() {
    if (core && core->Alive()) core->paused = false;
}

// --- State
// -----------------------------------------------------------------------

bool Tween::IsActive() const {
    return core && core->Alive();
}
// A finished tween that is still alive counts as active but not as playing.
bool Tween::IsPlaying() const {
    return IsActive() && !core->paused && !core->completed;
}
// Does not ask whether the tween is alive, so one that completed and was then killed still reports
// true through its handle.
bool Tween::IsComplete() const {
    return core && core->completed;
}
float Tween::Elapsed() const {
    return core ? static_cast<float>(core->PlayTime()) : 0.0f;
}
float Tween::Duration() const {
    return core ? core->duration : 0.0f;
}

// --- Routine waits
// -----------------------------------------------------------------

UntilAwaiter WaitForTween(const Tween& tween) {
    // A weak pointer, so a waiting routine does not keep the tween's core alive.
    std::weak_ptr<detail::TweenCore> weak = tween.Weak();
    auto done = [weak] {
        auto core = weak.lock();
        // A core that is gone or killed also ends the wait; otherwise a tween killed short of
        // completion would leave the routine waiting for good.
        return !core || core->completed || !core->Alive();
    };
    return WaitUntil(std::move(done));
}

UntilAwaiter WaitForTweenElapsed(const Tween& tween, float seconds) {
    std::weak_ptr<detail::TweenCore> weak = tween.Weak();
    auto done = [weak, seconds] {
        auto core = weak.lock();
        // The wait also ends when the tween completes or dies before reaching the given time, so a
        // routine that resumes cannot assume that time was reached.
        return !core || core->completed || !core->Alive() || core->PlayTime() >= seconds;
    };
    return WaitUntil(std::move(done));
}

}  // namespace Platform
