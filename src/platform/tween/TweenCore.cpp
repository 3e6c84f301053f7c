/*
 * Keeps one tween's clock and turns it into writes through its channel. Advance adds frame time,
 * waits out the delay, has the start value read once, then applies an eased fraction or hands over
 * to Complete. Complete writes the final value before calling onComplete, and Rewind leaves the
 * tween paused at time zero.
 */
#include "platform/tween/detail/TweenCore.h"

#include <cmath>
#include <limits>

namespace Platform::detail {

double TweenCore::TotalTime() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(duration) * loops;
}

double TweenCore::PlayTime() const {
    double played = time - delay;
    if (played <= 0.0) return 0.0;
    return std::min(played, TotalTime());
}

void TweenCore::EnsureStarted() {
    if (started) return;
    if (Transform* t = target.Get()) channel->CaptureStart(*t);
    started = true;
}

void TweenCore::ApplyAt(double playTime) {
    Transform* t = target.Get();
    if (!t) return;
    float fraction = 1.0f;
    bool backwards = false;
    if (duration > 0.0f) {
        double run = playTime / duration;
        double whole = std::floor(run);
        fraction = static_cast<float>(run - whole);
        auto index = static_cast<long long>(whole);
        // The exact end of a run shows that run's end, not the next one's start.
        if (fraction == 0.0f && index > 0 && playTime >= TotalTime()) {
            // With duration 1 and two Yoyo loops, playTime 2 gives index 2 and fraction 0; this
            // makes it index 1 and fraction 1, flipped below to 0, so the tween ends on its start
            // value.
            fraction = 1.0f;
            --index;
        }
        backwards = loopType == LoopType::Yoyo && (index % 2 == 1);
    } else if (loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0) {
        // With no duration there is nothing to divide by; an even number of Yoyo runs ends back at
        // the start.
        backwards = true;
    }
    if (backwards) fraction = 1.0f - fraction;
    channel->Apply(*t, Evaluate(ease, fraction));
}

void TweenCore::Advance(double deltaTime) {
    if (!Alive() || paused || completed) return;
    time += deltaTime;
    if (time < delay) return;
    EnsureStarted();
    double played = time - delay;
    if (played >= TotalTime()) {
        Complete();
        return;
    }
    ApplyAt(played);
}

void TweenCore::Complete() {
    if (completed || !Alive()) return;
    EnsureStarted();
    double total = TotalTime();
    if (std::isinf(total)) {
        // An endless tween completes on the end value of a forward run.
        Transform* t = target.Get();
        if (t) channel->Apply(*t, 1.0f);
    } else {
        time = delay + total;
        ApplyAt(total);
    }
    // Set before the callback, so a Complete called from inside it returns at once.
    completed = true;
    if (autoKill) killed = true;
    // A copy: the callback may replace itself or drop the last handle.
    auto callback = onComplete;
    if (callback) callback();
}

// Leaves started set, so a replay reuses the start value captured first.
void TweenCore::Rewind() {
    if (killed) return;
    if (started) {
        if (Transform* t = target.Get()) channel->Apply(*t, 0.0f);
    }
    time = 0.0;
    completed = false;
    paused = true;
}

}  // namespace Platform::detail
