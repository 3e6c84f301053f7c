#pragma once
// CollisionListener2D: the counterpart of CollisionListener for a 2D physics
// world. The engine has no 2D world, so nothing reports 2D contacts yet;
// the component keeps the four events so that 2D content has a place to
// plug in. A host of a 2D world calls the Report methods.
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/services/Event.h"

namespace Vantor::Tools {

class CollisionListener2D : public Platform::Component {
public:
    Platform::Event<Platform::Transform&> CollisionEnterEvent2D;
    Platform::Event<Platform::Transform&> CollisionExitEvent2D;
    Platform::Event<Platform::Transform&> TriggerEnterEvent2D;
    Platform::Event<Platform::Transform&> TriggetExitEvent2D;

    void ReportCollisionEnter2D(Platform::Transform& other) {
        RaiseIfHeard(CollisionEnterEvent2D, other);
    }
    void ReportCollisionExit2D(Platform::Transform& other) {
        RaiseIfHeard(CollisionExitEvent2D, other);
    }
    void ReportTriggerEnter2D(Platform::Transform& other) {
        RaiseIfHeard(TriggerEnterEvent2D, other);
    }
    void ReportTriggerExit2D(Platform::Transform& other) {
        RaiseIfHeard(TriggetExitEvent2D, other);
    }

private:
    static void RaiseIfHeard(Platform::Event<Platform::Transform&>& event,
                             Platform::Transform& other) {
        if (event.Count() > 0) event.Raise(other);
    }
};

}  // namespace Vantor::Tools
