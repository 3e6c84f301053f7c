#pragma once
// DatasDrawer: a debugging aid. When it starts (after the bootstrap) it adds
// two children, "PlayerData" and "GameData", each with a drawer showing the
// live object of that class from the bootstrap's injection list. It changes
// nothing.
#include "platform/scene/Component.h"

namespace Vantor::Tools {

class DatasDrawer : public Platform::Component {
public:
    void OnStart() override;
};

}  // namespace Vantor::Tools
