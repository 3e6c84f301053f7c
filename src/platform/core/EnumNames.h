#pragma once
// The one helper between enumerations and their names.
//
// An enumeration offers the names of its values with a function found next
// to it (in its own namespace):
//
//     std::span<const Platform::EnumName> EnumNames(GameStateID);
//
// and then files may write "Menu" instead of 1 (FieldVisitor), and logs,
// messages and the inspector show the name: NameOf(GameStateID::Menu) is
// "Menu". A value without a name (or an enumeration without names) shows its
// number.
#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Platform {

struct EnumName {
    std::int32_t value;
    std::string_view name;
};

template <class E>
concept HasEnumNames = std::is_enum_v<E> && requires(E e) {
    { EnumNames(e) } -> std::convertible_to<std::span<const EnumName>>;
};

// The name of `value` as its enumeration keeps it (nothing is copied);
// none when it has no name.
template <class E>
requires std::is_enum_v<E> std::optional<std::string_view> FindName(E value) {
    if constexpr (HasEnumNames<E>) {
        auto number = static_cast<long long>(value);
        for (const EnumName& entry : EnumNames(value))
            if (entry.value == number) return entry.name;
    }
    return std::nullopt;
}

// Room for any enumeration value's number as text.
using NumberText = std::array<char, 24>;

// The name of `value`, or its number written into `spare` when it has none:
// what NameOf gives, for a log line that must not allocate.
template <class E>
requires std::is_enum_v<E> std::string_view NameOrNumber(E value, NumberText& spare) {
    if (auto name = FindName(value)) return *name;
    auto written =
        std::to_chars(spare.data(), spare.data() + spare.size(), static_cast<long long>(value));
    return {spare.data(), static_cast<std::size_t>(written.ptr - spare.data())};
}

// The name of `value`, or its number when it has none.
template <class E>
requires std::is_enum_v<E> std::string NameOf(E value) {
    NumberText spare;
    return std::string(NameOrNumber(value, spare));
}

// The value named `name` (letter for letter); none when there is no such
// name.
template <class E>
requires HasEnumNames<E> std::optional<E> ParseEnum(std::string_view name) {
    for (const EnumName& entry : EnumNames(E{}))
        if (entry.name == name) return static_cast<E>(entry.value);
    return std::nullopt;
}

// "Idle, FindFreeBall, ...": every name, for messages that list the choices.
template <class E>
requires HasEnumNames<E> std::string NameList() {
    std::string list;
    for (const EnumName& entry : EnumNames(E{})) {
        if (!list.empty()) list += ", ";
        list += entry.name;
    }
    return list;
}

}  // namespace Platform
