#pragma once
// IInstaller / Installer: one piece of a scene's start-up work. The
// bootstrap runs every installer of the scene once, in ascending Order
// (installers with equal Order keep the scene's order). An installer that
// finds the scene unable to start throws StartupError with the reason.
#include <cstdint>

#include "platform/scene/Component.h"

namespace Vantor {

class IInstaller {
public:
    virtual ~IInstaller() = default;
    virtual std::int32_t Order() const = 0;
    virtual void Process() = 0;
};

class Installer : public Platform::Component, public IInstaller {
public:
    // The installer's Order; Component::Order (the execution order of its
    // hooks) is another thing and stays reachable through Component.
    std::int32_t Order() const override = 0;
    void Process() override = 0;
};

}  // namespace Vantor
