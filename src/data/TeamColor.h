#pragma once
// TeamColor: the colour of one team, found by team number. A team number
// without an entry in the configuration has no colour.
#include <cstdint>

#include "platform/assets/FieldVisitor.h"

namespace Arena {

class TeamColor {
public:
    TeamColor() = default;
    TeamColor(Platform::Color color, std::int32_t id) : color(color), id(id) {}

    // RGBA, four floats from 0 to 1.
    Platform::Color Color() const { return color; }
    // The team number, as on characters, balls, spawners and spawn areas.
    std::int32_t ID() const { return id; }

    void VisitFields(Platform::FieldVisitor& v) {
        v.Field("Color", color);
        v.Field("ID", id);
    }

private:
    Platform::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t id = 0;
};

}  // namespace Arena
