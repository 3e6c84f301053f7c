#pragma once
// Routines: C++20 coroutines that wait across frames.
//
//     Routine Countdown(Text& label) {
//         for (int i = 3; i > 0; --i) {
//             label.SetText(std::to_string(i));
//             co_await WaitForSeconds(0.6f);
//         }
//     }
//     StartRoutine(Countdown(label));
//
// A routine waits for seconds of game time (it resumes on the first frame at
// or after the time), for the end of the frame, for the next frame, until a
// condition holds, or for another routine. The scene's scheduler owns every
// started coroutine frame; a Routine value only carries a routine that has not
// been started yet.
//
// Pitfalls of g++ 12 these types avoid: awaitables are made by factory
// functions (a braced aggregate in co_await destroys its members twice), and a
// predicate lambda must be bound to a named local before `co_await WaitUntil`.
// Take routine parameters by value: a reference parameter dangles after the
// first wait.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/routines/RecycledBlocks.h"

namespace Platform {

class RoutineScheduler;
class Component;

enum class WaitKind : std::uint8_t { None, Time, NextFrame, EndOfFrame, Until, Child };

// Identifies a started routine for StopRoutine; 0 is none.
using RoutineHandle = std::uint64_t;

// The condition of a WaitUntil. A callable of up to 48 bytes (a lambda that
// captures a few handles, a std::function) is kept in place; a larger one in
// a recycled block. A std::function alone would take a heap block for every
// lambda that captures a Ref, each time a routine waits.
class RoutineCondition {
public:
    RoutineCondition() noexcept = default;
    RoutineCondition(std::nullptr_t) noexcept {}
    template <
        class F, class D = std::decay_t<F>,
        std::enable_if_t<!std::is_same_v<D, RoutineCondition> &&
                             !std::is_same_v<D, std::nullptr_t> && std::is_invocable_r_v<bool, D&>,
                         int> = 0>
    RoutineCondition(F&& callable) {
        if constexpr (std::is_pointer_v<D> || std::is_same_v<D, std::function<bool()>>) {
            if (!callable) return;  // an empty condition holds at once
        }
        if constexpr (InPlace<D>) {
            object = ::new (static_cast<void*>(buffer)) D(std::forward<F>(callable));
        } else {
            void* block = Recycled::Allocate(sizeof(D));
            try {
                object = ::new (block) D(std::forward<F>(callable));
            } catch (...) {
                Recycled::Deallocate(block, sizeof(D));
                throw;
            }
        }
        ops = &OpsOf<D>;
    }
    RoutineCondition(RoutineCondition&& other) noexcept { Take(other); }
    RoutineCondition& operator=(RoutineCondition&& other) noexcept {
        if (this != &other) {
            Reset();
            Take(other);
        }
        return *this;
    }
    RoutineCondition(const RoutineCondition&) = delete;
    RoutineCondition& operator=(const RoutineCondition&) = delete;
    ~RoutineCondition() { Reset(); }

    explicit operator bool() const noexcept { return ops != nullptr; }
    bool operator()() const { return ops->call(object); }
    void Reset() noexcept {
        if (!ops) return;
        ops->destroy(object);
        ops = nullptr;
        object = nullptr;
    }

private:
    static constexpr std::size_t InPlaceSize = 48;
    template <class D>
    static constexpr bool InPlace =
        sizeof(D) <= InPlaceSize &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
    struct Ops {
        bool (*call)(void*);
        void (*destroy)(void*) noexcept;
        // Moves an in-place callable; null for one in a block (the pointer moves).
        void (*move)(void* from, void* to) noexcept;
    };
    template <class D>
    static bool Call(void* o) {
        return static_cast<bool>((*static_cast<D*>(o))());
    }
    template <class D>
    static void Destroy(void* o) noexcept {
        static_cast<D*>(o)->~D();
        if constexpr (!InPlace<D>) Recycled::Deallocate(o, sizeof(D));
    }
    template <class D>
    static void Move(void* from, void* to) noexcept {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
    }
    template <class D>
    static constexpr Ops OpsOf{&Call<D>, &Destroy<D>, InPlace<D> ? &Move<D> : nullptr};

    void Take(RoutineCondition& other) noexcept {
        ops = other.ops;
        if (!ops) return;
        if (ops->move) {
            ops->move(other.object, buffer);
            object = buffer;
        } else {
            object = other.object;
        }
        other.ops = nullptr;
        other.object = nullptr;
    }

    alignas(std::max_align_t) unsigned char buffer[InPlaceSize];
    void* object = nullptr;
    const Ops* ops = nullptr;
};

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineHandle id = 0;
        WaitKind wait = WaitKind::None;
        std::int64_t wakeMicros = 0;
        std::int64_t wakeFrame = 0;
        RoutineCondition until;
        RoutineHandle child = 0;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Frames come from the thread's recycled blocks: a routine per throw
        // or per planted spawner would otherwise ask the heap every time.
        static void* operator new(std::size_t size) { return Recycled::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            Recycled::Deallocate(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    bool Valid() const { return static_cast<bool>(handle); }
    // Hands the frame over to a scheduler.
    Handle Release() { return std::exchange(handle, {}); }

private:
    Handle handle;
};

// `co_await Child()` starts the child at once; the parent resumes when the
// child has finished (at once if it finishes without waiting).
struct ChildAwaiter {
    explicit ChildAwaiter(Routine&& r) : child(std::move(r)) {}
    bool await_ready() const noexcept { return !child.Valid(); }
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
    Routine child;
};
inline ChildAwaiter operator co_await(Routine&& r) {
    return ChildAwaiter(std::move(r));
}

// --- Awaitables (made by factory functions; see the pitfalls above) ---

struct TimeAwaiter {
    explicit TimeAwaiter(float s) : seconds(s) {}
    bool await_ready() const noexcept { return seconds <= 0.0f; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
    float seconds;
};

struct FrameAwaiter {
    explicit FrameAwaiter(WaitKind k) : kind(k) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
    WaitKind kind;
};

struct UntilAwaiter {
    explicit UntilAwaiter(RoutineCondition p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate || predicate(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().until = std::move(predicate);
    }
    void await_resume() const noexcept {}
    RoutineCondition predicate;
};

// Resumes on the first frame whose game time is at or after now + seconds.
inline TimeAwaiter WaitForSeconds(float seconds) {
    return TimeAwaiter(seconds);
}
// Resumes after this frame's late update and render.
inline FrameAwaiter WaitForEndOfFrame() {
    return FrameAwaiter(WaitKind::EndOfFrame);
}
// Resumes in the next frame, after Update.
inline FrameAwaiter WaitForNextFrame() {
    return FrameAwaiter(WaitKind::NextFrame);
}
// Resumes after Update of the first frame in which the predicate holds
// (at once if it already holds). Also the way to wait on other services
// (a tween's completion): they hand out a predicate.
template <class Predicate>
UntilAwaiter WaitUntil(Predicate&& predicate) {
    return UntilAwaiter(RoutineCondition(std::forward<Predicate>(predicate)));
}

}  // namespace Platform
