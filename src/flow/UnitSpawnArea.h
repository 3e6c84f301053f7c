#pragma once
// UnitSpawnArea: a group of spawn points of one team inside a level. Every
// character placed on one of its points joins TeamID. Spawning consumes the
// points of the level's placed copy; the template keeps its own.
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Arena {

class UnitSpawnArea : public Platform::Component {
public:
    std::int32_t TeamID = 0;
    // Position and rotation of one character each.
    std::vector<Platform::Ref<Platform::Transform>> SpawnPoints;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
