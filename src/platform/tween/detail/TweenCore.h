#pragma once
// The state of one tween, shared by its handles and the scene's tween
// service. Only tween/*.cpp touch it.
#include <functional>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/routines/RecycledBlocks.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace Platform::detail {

// What a tween animates: it reads the start value when the tween first
// plays and writes a value for an eased fraction (0 = start, 1 = end).
class TweenChannel {
public:
    virtual ~TweenChannel() = default;
    // Channels come from the thread's recycled blocks: every ball's grow-in
    // and every counter's shake makes one. The deleting destructor passes the
    // channel's own size.
    static void* operator new(std::size_t size) { return Recycled::Allocate(size); }
    static void operator delete(void* channel, std::size_t size) noexcept {
        Recycled::Deallocate(channel, size);
    }
    virtual void CaptureStart(Transform& target) = 0;
    virtual void Apply(Transform& target, float eased) = 0;
};

struct TweenCore {
    Ref<Transform> target;
    std::unique_ptr<TweenChannel> channel;
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = DefaultEase;
    int loops = 1;  // -1: for ever
    LoopType loopType = LoopType::Restart;
    bool autoKill = true;
    std::function<void()> onComplete;

    double time = 0.0;     // seconds since the start or the last rewind, delay included
    bool started = false;  // the start value was read
    bool paused = false;
    bool completed = false;
    bool killed = false;

    bool Alive() const { return !killed && target; }
    double PlayTime() const;   // seconds past the delay, capped at the total
    double TotalTime() const;  // the delay excluded; infinite for endless loops
    void Advance(double deltaTime);
    void Complete();  // jump to the end value and call OnComplete once
    void Rewind();
    void ApplyAt(double playTime);
    void EnsureStarted();
};

}  // namespace Platform::detail
