#pragma once
// ItemLoadingSystem: loads every item kind under `loadingPath` when its
// state is first entered, so that later lookups find them loaded and a bad
// kind is reported early. It keeps none of them.
#include <string>

#include "framework/bootstrap/GameSystem.h"

namespace Snippets::Items {

class ItemLoadingSystem : public Vantor::GameSystem {
public:
    // An assets folder of ItemConfig files ("ItemsDemo").
    std::string loadingPath;

    void VisitFields(Platform::FieldVisitor& v) override {
        GameSystem::VisitFields(v);
        v.Field("loadingPath", loadingPath);
    }
    void OnInit() override;
};

}  // namespace Snippets::Items
