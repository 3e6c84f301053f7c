#pragma once
// The one list of a class's fields.
//
// Each component, asset and nested record lists its fields once:
//
//     void VisitFields(FieldVisitor& v) override {
//         Base::VisitFields(v);
//         v.Field("TeamID", TeamID);
//         v.Field("BallPositionInHeand", BallPositionInHeand);
//     }
//
// That list drives loading from JSON (the asset reader), the injection of
// shared objects into game systems and the debug inspector, so the three can
// never disagree about what a class holds. Names are the code's names,
// letter for letter.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace Platform {

class SceneObject;
class Transform;
class FieldVisitor;

// RGBA colour, four floats from 0 to 1; "[r, g, b, a]" in files.
using Color = glm::vec4;

namespace detail {
// Defined in scene/SceneObject.h: the object itself, its transform or its
// first component of type T (nullptr when it has none).
template <class T>
T* FromSceneObject(SceneObject* object);
// Defined in scene/SceneObject.h: the object of a component or transform.
template <class T>
Object* AsObject(T* target);
}  // namespace detail

// A field that refers to another object: a Ref<T> (weak) or a T* (to a
// process-lived asset or shared record).
struct ObjectSlot {
    const std::type_info* type = nullptr;  // the declared type, for messages
    bool weak = false;                     // a Ref<T>
    // From an object found by path in a file; false when it is not a T and
    // has no component T.
    std::function<bool(SceneObject*)> setFromSceneObject;
    // From any object when it is a T (or derives from T); false otherwise.
    std::function<bool(Object*)> setFromObject;
    std::function<Object*()> get;
    std::function<void()> clear;
};

// A nested plain record with its own VisitFields (for example TeamColor).
struct StructSlot {
    std::string_view typeName;
    std::function<void(FieldVisitor&)> visit;
};

// A list of any field kind. Elements are visited with an empty name: the
// visitor reads or writes the element itself.
struct ListSlot {
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(std::size_t, FieldVisitor&)> visitElement;
};

template <class T>
concept HasVisitFields = requires(T& t, FieldVisitor& v) {
    t.VisitFields(v);
};

// The names of an enumeration's values (EnumName, HasEnumNames) are in
// core/EnumNames.h: files may write "Menu" instead of 1.

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(std::string_view name, bool& value) = 0;
    virtual void Visit(std::string_view name, std::int32_t& value) = 0;
    virtual void Visit(std::string_view name, float& value) = 0;
    virtual void Visit(std::string_view name, std::string& value) = 0;
    virtual void Visit(std::string_view name, glm::vec2& value) = 0;
    virtual void Visit(std::string_view name, glm::vec3& value) = 0;
    virtual void Visit(std::string_view name, glm::vec4& value) = 0;
    // Euler angles in degrees in files ([x, y, z], applied z, x, then y).
    virtual void Visit(std::string_view name, glm::quat& value) = 0;
    virtual void VisitObject(std::string_view name, ObjectSlot& slot) = 0;
    virtual void VisitStruct(std::string_view name, StructSlot& slot) = 0;
    virtual void VisitList(std::string_view name, ListSlot& slot) = 0;
    // An enumeration with value names; by default visited as its number.
    virtual void VisitEnum(std::string_view name, std::int32_t& value,
                           std::span<const EnumName> names) {
        (void)names;
        Visit(name, value);
    }

    // Dispatches a field of any supported type to the matching Visit.
    template <class T>
    void Field(std::string_view name, T& value);
};

namespace detail {

template <class T>
ObjectSlot MakeRefSlot(Ref<T>& ref) {
    ObjectSlot slot;
    slot.weak = true;
    slot.type = &typeid(T);
    slot.setFromSceneObject = [&ref](SceneObject* o) {
        T* t = FromSceneObject<T>(o);
        ref = Ref<T>(t);
        return t != nullptr;
    };
    slot.setFromObject = [&ref](Object* o) {
        if constexpr (std::is_base_of_v<Object, T>) {
            if (auto* t = dynamic_cast<T*>(o)) {
                ref = Ref<T>(t);
                return true;
            }
        }
        return false;
    };
    slot.get = [&ref]() -> Object* { return ref ? AsObject<T>(ref.Get()) : nullptr; };
    slot.clear = [&ref] { ref.Reset(); };
    return slot;
}

template <class T>
ObjectSlot MakePointerSlot(T*& ptr) {
    ObjectSlot slot;
    slot.type = &typeid(T);
    slot.setFromSceneObject = [&ptr](SceneObject* o) {
        ptr = FromSceneObject<T>(o);
        return ptr != nullptr;
    };
    slot.setFromObject = [&ptr](Object* o) {
        if (auto* t = dynamic_cast<T*>(o)) {
            ptr = t;
            return true;
        }
        return false;
    };
    slot.get = [&ptr]() -> Object* { return ptr ? AsObject<T>(ptr) : nullptr; };
    slot.clear = [&ptr] { ptr = nullptr; };
    return slot;
}

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

}  // namespace detail

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                  std::is_same_v<T, float> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                  std::is_same_v<T, glm::vec4> || std::is_same_v<T, glm::quat>) {
        Visit(name, value);
    } else if constexpr (HasEnumNames<T>) {
        auto number = static_cast<std::int32_t>(value);
        VisitEnum(name, number, EnumNames(value));
        value = static_cast<T>(number);
    } else if constexpr (std::is_enum_v<T>) {
        auto number = static_cast<std::int32_t>(value);
        Visit(name, number);
        value = static_cast<T>(number);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        auto number = static_cast<std::int32_t>(value);
        Visit(name, number);
        value = static_cast<std::uint32_t>(number);
    } else if constexpr (detail::IsRef<T>::value) {
        ObjectSlot slot = detail::MakeRefSlot(value);
        VisitObject(name, slot);
    } else if constexpr (std::is_pointer_v<T>) {
        ObjectSlot slot = detail::MakePointerSlot(value);
        VisitObject(name, slot);
    } else if constexpr (detail::IsVector<T>::value) {
        static_assert(!std::is_same_v<typename T::value_type, bool>,
                      "lists of bool are not supported; use a list of int32");
        ListSlot slot;
        slot.size = [&value] { return value.size(); };
        slot.resize = [&value](std::size_t n) { value.resize(n); };
        slot.visitElement = [&value](std::size_t i, FieldVisitor& v) { v.Field({}, value[i]); };
        VisitList(name, slot);
    } else if constexpr (HasVisitFields<T>) {
        StructSlot slot;
        slot.typeName = "record";
        slot.visit = [&value](FieldVisitor& v) { value.VisitFields(v); };
        VisitStruct(name, slot);
    } else {
        static_assert(sizeof(T) == 0, "FieldVisitor::Field: unsupported field type");
    }
}

}  // namespace Platform
