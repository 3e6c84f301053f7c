#pragma once
// DontDestroySingleton<T>: a single instance that is meant to outlive scene
// loads. When an instance is created while another is live, the new one's
// object is destroyed at once; otherwise it becomes the instance and its
// object is moved to the scene's roots. It does not search the scene for
// duplicates as Singleton<T> does.
//
// The engine builds every scene afresh and keeps no objects across a load,
// so today such an object still ends with its scene; Instance() then reads
// none and the next scene's instance takes over.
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
        this->GetTransform().SetParent(nullptr);
    }
};

}  // namespace Vantor::Tools
