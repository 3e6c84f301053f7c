#pragma once
// Level: the root component of a level template ("Levels/Level 3", the
// tutorial level). The order of SpawnAreas matters: the player stands in
// the first area of its team, and computer characters fill the areas in
// list order.
#include <vector>

#include "flow/UnitSpawnArea.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Arena {

class Level : public Platform::Component {
public:
    std::vector<Platform::Ref<UnitSpawnArea>> SpawnAreas;

    void VisitFields(Platform::FieldVisitor& v) override;
};

}  // namespace Arena
