#include "platform/routines/RoutineScheduler.h"

#include <cassert>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace Platform {

// --- Awaitables ------------------------------------------------------------

void TimeAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    assert(p.scheduler && "WaitForSeconds: await it inside a started routine");
    p.wait = WaitKind::Time;
    p.wakeMicros =
        p.scheduler->NowMicros() + static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

void FrameAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    assert(p.scheduler && "WaitForEndOfFrame: await it inside a started routine");
    p.wait = kind;
    p.wakeFrame = p.scheduler->Frame();
}

bool ChildAwaiter::await_suspend(Routine::Handle parent) {
    assert(parent.promise().scheduler && "co_await Routine: await it inside a started routine");
    bool finished = parent.promise().scheduler->StartChild(parent, std::move(child));
    return !finished;  // a child that finished at once lets the parent go on
}

// --- Scheduler -------------------------------------------------------------

RoutineScheduler::RoutineScheduler() {
    // A battle runs a routine per flying ball, planted spawner and waiting
    // character: room for its peak from the start, so that a new peak
    // mid-battle does not grow the list.
    entries.reserve(ReservedEntries);
}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

void RoutineScheduler::Clear() {
    assert(running == 0 && "RoutineScheduler::Clear while a routine is executing");
    for (Entry& e : entries)
        if (e.handle) e.handle.destroy();
    entries.clear();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    if (!routine.Valid()) return 0;
    Entry entry;
    entry.handle = routine.Release();
    entry.owner = owner;
    entry.id = nextId++;
    entry.handle.promise().scheduler = this;
    entry.handle.promise().id = entry.id;
    entries.push_back(entry);
    RoutineHandle id = entry.id;
    Resume(entries.size() - 1);
    Collect();
    return id;
}

bool RoutineScheduler::StartChild(Routine::Handle parent, Routine child) {
    Entry* parentEntry = Find(parent.promise().id);
    Entry entry;
    entry.handle = child.Release();
    entry.owner = parentEntry ? parentEntry->owner : nullptr;
    entry.id = nextId++;
    entry.parent = parent.promise().id;
    entry.handle.promise().scheduler = this;
    entry.handle.promise().id = entry.id;
    entries.push_back(entry);
    RoutineHandle childId = entry.id;

    // Run the child now, without resuming the parent when it finishes: the
    // parent is still executing (it is the caller of this function).
    ++running;
    entry.handle.resume();
    --running;
    Entry* done = Find(childId);
    if (done->handle.done()) {
        // The child ran to its end and is not executing: free it now, so a
        // loop of immediate children does not pile up finished frames while
        // its parent keeps running.
        ReportError(*done);
        done->handle.destroy();
        entries.erase(entries.begin() + (done - entries.data()));
        return true;
    }
    auto& p = parent.promise();
    p.wait = WaitKind::Child;
    p.child = childId;
    return false;
}

void RoutineScheduler::Resume(std::size_t index) {
    RoutineHandle id = entries[index].id;
    while (id != 0) {
        Entry* e = Find(id);
        if (!e || e->cancelled || e->handle.done()) return;
        e->handle.promise().wait = WaitKind::None;
        Routine::Handle h = e->handle;
        ++running;
        h.resume();
        --running;
        e = Find(id);  // the vector may have grown
        if (!h.done()) return;
        ReportError(*e);
        e->cancelled = true;
        // A parent waiting for this routine goes on at once.
        RoutineHandle parentId = e->parent;
        Entry* parent = parentId ? Find(parentId) : nullptr;
        if (!parent || parent->cancelled || parent->handle.promise().wait != WaitKind::Child ||
            parent->handle.promise().child != id)
            return;
        id = parentId;
    }
}

bool RoutineScheduler::IsReady(const Entry& e, WaitKind phase) const {
    if (e.cancelled || e.handle.done()) return false;
    auto& p = e.handle.promise();
    if (phase == WaitKind::EndOfFrame) return p.wait == WaitKind::EndOfFrame;
    switch (p.wait) {
        case WaitKind::Time:
            return nowMicros >= p.wakeMicros;
        case WaitKind::NextFrame:
            return frame > p.wakeFrame;
        case WaitKind::None:
            return true;
        case WaitKind::Child: {
            const Entry* child = Find(p.child);
            return !child || child->cancelled;
        }
        case WaitKind::Until:
            return !p.until || p.until();
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeAfterUpdate(std::int64_t micros, std::int64_t frameNumber) {
    SetClock(micros, frameNumber);
    // Routines started during this pass wait at least until the next one,
    // except through their own immediate first run.
    std::size_t count = entries.size();
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        bool ready = false;
        // A condition is routine code: what it stops or destroys is only
        // marked, so its own frame and the indices of this walk stay valid.
        ++running;
        try {
            ready = IsReady(entries[i], WaitKind::None);
        } catch (const std::exception& ex) {
            Log::Error("routines", "a WaitUntil condition threw: {}", ex.what());
            Cancel(entries[i]);
        } catch (...) {
            Log::Error("routines", "a WaitUntil condition threw an unknown exception");
            Cancel(entries[i]);
        }
        --running;
        if (ready) Resume(i);
    }
    Collect();
}

void RoutineScheduler::ResumeEndOfFrame() {
    std::size_t count = entries.size();
    for (std::size_t i = 0; i < count && i < entries.size(); ++i)
        if (IsReady(entries[i], WaitKind::EndOfFrame)) Resume(i);
    Collect();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (Entry* e = Find(handle)) Cancel(*e);
    Collect();
}

void RoutineScheduler::StopAll(Component* owner) {
    bool any = false;
    for (Entry& e : entries)
        if (e.owner == owner && !e.cancelled) {
            e.cancelled = true;
            any = true;
        }
    if (any) Collect();
}

void RoutineScheduler::Cancel(Entry& entry) {
    entry.cancelled = true;
    // A routine waiting on a child takes the child with it.
    if (!entry.handle.done() && entry.handle.promise().wait == WaitKind::Child)
        if (Entry* child = Find(entry.handle.promise().child)) Cancel(*child);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* e = Find(handle);
    return e && !e->cancelled && !e->handle.done();
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (const Entry& e : entries)
        if (!e.cancelled && !e.handle.done()) ++n;
    return n;
}

RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle id) {
    for (Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle id) const {
    for (const Entry& e : entries)
        if (e.id == id) return &e;
    return nullptr;
}

void RoutineScheduler::ReportError(Entry& entry) {
    auto& error = entry.handle.promise().error;
    if (!error) return;
    std::string where =
        entry.owner ? entry.owner->GetSceneObject().Path() : std::string("no owner");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        Log::Error("routines", "[{}] a routine failed: {}", where, ex.what());
    } catch (...) {
        Log::Error("routines", "[{}] a routine failed with an unknown exception", where);
    }
    error = nullptr;
}

void RoutineScheduler::Collect() {
    // Destroying a frame that is executing is undefined behaviour: only
    // collect when no routine runs.
    if (running > 0) return;
    std::erase_if(entries, [](Entry& e) {
        if (!e.cancelled && !e.handle.done()) return false;
        e.handle.destroy();
        return true;
    });
}

}  // namespace Platform
