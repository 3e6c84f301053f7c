#pragma once
// GameSystemWithScreen<T>: a game system that also receives the UI screen of
// class T (registered by the UIManager) in `screen`, by injection like the
// other shared objects. Two systems may share one screen.
#include "framework/bootstrap/GameSystem.h"
#include "platform/core/Ref.h"

namespace Vantor {

template <class TScreen>
class GameSystemWithScreen : public GameSystem {
public:
    void VisitFrameworkFields(Platform::FieldVisitor& v) override {
        GameSystem::VisitFrameworkFields(v);
        v.Field("screen", screen);
    }

protected:
    Platform::Ref<TScreen> screen;
};

}  // namespace Vantor
