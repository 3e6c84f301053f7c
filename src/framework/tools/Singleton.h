#pragma once
// Singleton<T>: the base of a scene component of which a scene holds one
// instance, reached everywhere as Singleton<T>::Instance(). T is the
// concrete class (Bootstrap : Singleton<Bootstrap>).
//
// When an instance is created (before any component of the scene starts) it
// looks for other components of class T on active objects; each one is
// reported as an error and its scene object is destroyed at once, so the
// instance created first survives (one created while an instance is live
// removes its own object instead). Instance() reads none once the instance
// is destroyed (a scene reload) or the application quits.
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Vantor::Tools {

template <class T>
class Singleton : public Platform::Component {
public:
    static T* Instance() { return instance.Get(); }

    void OnCreate() override {
        // An instance already live was created first (an object added to a
        // running scene): this one is the duplicate.
        if (T* first = instance.Get(); first && first != static_cast<T*>(this)) {
            ReportDuplicate(GetSceneObject());
            GetScene().DestroyNow(GetSceneObject());
            return;
        }
        for (T* other : GetScene().template FindAll<T>()) {
            if (other == static_cast<T*>(this)) continue;
            ReportDuplicate(other->GetSceneObject());
            GetScene().DestroyNow(other->GetSceneObject());
        }
        instance = Platform::Ref<T>(static_cast<T*>(this));
    }

    void OnDestroy() override { ForgetIfCurrent(); }
    void OnApplicationQuit() override { ForgetIfCurrent(); }

protected:
    static void ReportDuplicate(const Platform::SceneObject& duplicate) {
        // Plain text, without colour mark-up: people search the log for this
        // exact line.
        Platform::Log::Error(
            "framework", "Found duplicate Singleton in scene hierarchy. Type of: " +
                             Platform::TypeNameOf(typeid(T)) + " and GO name: " + duplicate.Name() +
                             "!");
    }
    static void SetInstance(T* value) { instance = Platform::Ref<T>(value); }
    void ForgetIfCurrent() {
        if (instance.Get() == static_cast<T*>(this)) instance.Reset();
    }

private:
    static inline Platform::Ref<T> instance;
};

}  // namespace Vantor::Tools
