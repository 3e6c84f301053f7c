#pragma once
// DontDestroySingleton<T>: a single instance that outlives scene loads.
// When an instance is created while another is live (the next scene brings
// its own), the new one's object is destroyed at once; otherwise it becomes
// the instance and its object becomes a root kept across loads
// (Scene::DontDestroyOnLoad): the next scene takes it over, and Instance()
// stays the same object. It does not search the scene for duplicates as
// Singleton<T> does.
#include "framework/tools/Singleton.h"

namespace Vantor::Tools {

template <class T>
class DontDestroySingleton : public Singleton<T> {
public:
    void OnCreate() override {
        if (Singleton<T>::Instance()) {
            this->GetScene().DestroyNow(this->GetSceneObject());
            return;
        }
        Singleton<T>::SetInstance(static_cast<T*>(this));
        this->GetScene().DontDestroyOnLoad(this->GetSceneObject());
    }
};

}  // namespace Vantor::Tools
