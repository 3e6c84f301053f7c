#pragma once
// Tweens: a transform's position, rotation or scale (or any value owned by a
// transform) driven from its current value to a target over seconds of game
// time, with an easing curve.
//
//     Tween grow = Tween::LocalScale(ball, 1.0f, 0.5f).SetEase(Ease::OutBounce);
//     co_await WaitForTween(grow);
//
// A tween belongs to the transform it animates: Tween::KillAll(transform)
// ends every tween of it, and destroying the transform ends them silently
// (no OnComplete). Tweens advance in the scene's tween step, after the
// deferred-work queue and before LateUpdate, with the frame's delta time.
//
// The start value is read when the tween first plays (after its delay), so a
// tween queued behind another starts from where the first one left off.
// Completing removes a tween from play (IsActive() turns false) unless
// SetAutoKill(false) keeps it around for Restart().
//
// A Tween is a small value handle: copies share one tween; a default one is
// none and every call on it does nothing. It never dangles, and it keeps
// telling IsComplete() after the tween has been removed from play.
#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "platform/routines/Routine.h"
#include "platform/tween/Ease.h"

namespace Platform {

class Transform;
namespace detail {
struct TweenCore;
class TweenChannel;
}  // namespace detail

enum class LoopType {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // loops alternate forwards and backwards
};

class Tween {
public:
    Tween() = default;

    // --- Transform tweens (duration in seconds of game time) ---
    static Tween Move(Transform& target, const glm::vec3& to, float duration);
    static Tween LocalMove(Transform& target, const glm::vec3& to, float duration);
    // World rotation to Euler angles in degrees (applied z, x, then y), along
    // the shortest arc.
    static Tween Rotate(Transform& target, const glm::vec3& toEulerDegrees, float duration);
    static Tween LocalRotate(Transform& target, const glm::vec3& toEulerDegrees, float duration);
    static Tween LocalScale(Transform& target, const glm::vec3& to, float duration);
    static Tween LocalScale(Transform& target, float to, float duration);

    // Shakes around the start value and ends exactly on it. `strength` is the
    // largest offset per axis (world units for position, scale units for
    // scale); `vibrato` the number of shakes over the whole duration (at
    // least 1); `randomness` 0 to 180 degrees of deviation from a straight
    // back-and-forth; `fadeOut` shrinks the shakes towards the end. The
    // directions are drawn from the process-wide Random when the shake is
    // made, so a seed replays it. Linear easing unless SetEase says otherwise.
    static Tween ShakePosition(Transform& target, float duration, const glm::vec3& strength,
                               int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakePosition(Transform& target, float duration, float strength = 1.0f,
                               int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform& target, float duration, const glm::vec3& strength,
                            int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform& target, float duration, float strength = 1.0f,
                            int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);

    // Any value read by `get` and written by `set`, owned by `owner`: the
    // tween dies with it and is killed by KillAll(owner). For values other
    // modules keep (a UI rectangle's position, a material colour).
    static Tween To(Transform& owner, std::function<float()> get, std::function<void(float)> set,
                    float to, float duration);
    static Tween To(Transform& owner, std::function<glm::vec3()> get,
                    std::function<void(const glm::vec3&)> set, const glm::vec3& to, float duration);

    // Every tween of `target`: killed (see Kill), or rewound (see Rewind).
    static void KillAll(Transform& target, bool complete = false);
    static void RewindAll(Transform& target);

    // --- Settings (chainable; meant right after creation) ---
    Tween& SetEase(Ease ease);
    // Seconds of game time before the tween starts.
    Tween& SetDelay(float seconds);
    // Number of runs (1 by default; -1 repeats for ever).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // false keeps a completed tween, so that Rewind/Restart can replay it.
    Tween& SetAutoKill(bool autoKill);
    // Called once when the tween completes (not when it is killed without
    // completing, nor when its transform is destroyed).
    Tween& OnComplete(std::function<void()> callback);

    // --- Control ---
    // Ends the tween. Without `complete` the value stays where it is and
    // OnComplete is not called; with it the value jumps to the end and
    // OnComplete runs (once, even if it already completed it does not run again).
    void Kill(bool complete = false);
    // Back to the start values with the delay to wait again, paused.
    void Rewind();
    // Rewind, then play.
    void Restart();
    void Pause();
    void Play();

    // --- State ---
    // In play or paused: not killed, not removed after completing, and its
    // transform still exists.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds played since the start, the delay excluded, all loops counted.
    float Elapsed() const;
    // Seconds of one run, the delay excluded.
    float Duration() const;

    explicit operator bool() const { return static_cast<bool>(core); }
    friend bool operator==(const Tween& a, const Tween& b) { return a.core == b.core; }

private:
    friend class TweenService;
    explicit Tween(std::shared_ptr<detail::TweenCore> c) : core(std::move(c)) {}
    static Tween Start(Transform& target, std::unique_ptr<detail::TweenChannel> channel,
                       float duration, Ease ease);
    std::weak_ptr<detail::TweenCore> Weak() const { return core; }
    friend UntilAwaiter WaitForTween(const Tween& tween);
    friend UntilAwaiter WaitForTweenElapsed(const Tween& tween, float seconds);

    std::shared_ptr<detail::TweenCore> core;
};

// Routine waits: until the tween has completed, or has played `seconds`
// (the delay excluded). Either also ends when the tween is killed or its
// transform is destroyed, so an awaiting routine never hangs on a dead tween.
UntilAwaiter WaitForTween(const Tween& tween);
UntilAwaiter WaitForTweenElapsed(const Tween& tween, float seconds);

}  // namespace Platform
