#pragma once
// Owns and resumes every started routine of one scene.
#include <cstdint>
#include <vector>

#include "platform/routines/Routine.h"

namespace Platform {

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine and runs it at once until its first wait.
    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(RoutineHandle handle);
    void StopAll(Component* owner);
    bool IsRunning(RoutineHandle handle) const;

    // Frame phases: after Update (time, next-frame, condition and child waits)
    // and at the end of the frame.
    void ResumeAfterUpdate(std::int64_t nowMicros, std::int64_t frame);
    void ResumeEndOfFrame();

    // The game clock the awaitables read when they suspend.
    std::int64_t NowMicros() const { return nowMicros; }
    std::int64_t Frame() const { return frame; }
    void SetClock(std::int64_t micros, std::int64_t frameNumber) {
        nowMicros = micros;
        frame = frameNumber;
    }

    // Routines alive (started, not finished, not stopped).
    std::size_t Count() const;
    // Destroys every frame; only while no routine executes (scene teardown).
    void Clear();

    // Adopts a child routine for Routine::ChildAwaiter; returns whether the
    // child already finished.
    bool StartChild(Routine::Handle parent, Routine child);

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner = nullptr;
        RoutineHandle id = 0;
        RoutineHandle parent = 0;  // a routine waiting for this one
        bool cancelled = false;
    };

    Entry* Find(RoutineHandle id);
    const Entry* Find(RoutineHandle id) const;
    // Resumes one entry and, when it finishes, the parents waiting on it.
    void Resume(std::size_t index);
    bool IsReady(const Entry& entry, WaitKind phase) const;
    void Cancel(Entry& entry);
    void Collect();
    void ReportError(Entry& entry);

    static constexpr std::size_t ReservedEntries = 256;
    std::vector<Entry> entries;
    RoutineHandle nextId = 1;
    std::int64_t nowMicros = 0;
    std::int64_t frame = 0;
    int running = 0;  // routines executing right now (frames stay while > 0)
};

}  // namespace Platform
