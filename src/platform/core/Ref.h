#pragma once
// Ref<T>: a weak reference to an object, component or transform that reads
// as none once its target is destroyed. Game code keeps these, never raw
// pointers, across frames: "a target that no longer exists counts as none"
// then holds without bookkeeping.
#include <cassert>
#include <memory>
#include <type_traits>

#include "platform/core/Object.h"

namespace Platform {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target), token(target ? target->Token() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr(other.Get()), token(other.Get() ? other.GetToken() : nullptr) {}

    // The target, or nullptr once it was destroyed (or was never set).
    T* Get() const { return token && token->alive ? ptr : nullptr; }
    T* operator->() const {
        T* t = Get();
        assert(t && "Ref: the target is none (destroyed or never set); test the Ref before use");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    void Reset() {
        ptr = nullptr;
        token.reset();
    }

    // Two refs are equal when they name the same live target, or both none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

    const std::shared_ptr<LifeToken>& GetToken() const { return token; }

private:
    T* ptr = nullptr;
    std::shared_ptr<LifeToken> token;
};

}  // namespace Platform
