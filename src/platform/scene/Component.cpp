/*
 * Passes a component's requests on to its object and scene, tagging each routine with the
 * component itself so that all of them can be stopped together.
 */
#include "platform/scene/Component.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace Platform {

Component::~Component() {
    // Does nothing if the index was destroyed first, because its destructor clears the component's
    // back pointer.
    ComponentIndex::Remove(*this);
}

Transform& Component::GetTransform() const {
    return owner->GetTransform();
}

Scene& Component::GetScene() const {
    return owner->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (enabledSelf == enabled) return;
    enabledSelf = enabled;
    if (owner && !destroyed && owner->ActiveInHierarchy())
        GetScene().OnComponentEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroyed || !owner->ActiveInHierarchy()) {
        Log::Error("routines",
                   "[{}] a routine cannot start while the object is inactive or destroyed",
                   owner->Path());
        return 0;
    }
    // The routine runs to its first wait inside this call, so it may already have finished when
    // the caller gets the handle.
    return GetScene().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    GetScene().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetScene().Routines().StopAll(this);
}

}  // namespace Platform
