/*
 * Holds weak lists of the scene's cameras and brains and steps them, cameras first so that brains
 * place from poses already moved this frame. Cameras enter and leave through Add and Remove as
 * they are enabled and disabled, and Live scans the same list afresh on each call.
 */
#include "platform/camera/CameraRig.h"

#include <algorithm>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"

namespace Platform {

void CameraRig::OnLateStep(float deltaTime) {
    std::erase_if(cameras, [](const auto& c) { return !c; });
    std::erase_if(brains, [](const auto& b) { return !b; });
    // Copies: a camera's update must not see the lists change under it. The
    // copies' buffers are kept between frames so that a steady frame
    // allocates nothing.
    movingCameras.assign(cameras.begin(), cameras.end());
    // The copy holds weak references, so a camera destroyed by an earlier update reads as null
    // here, and one added meanwhile waits for the next step.
    for (auto& camera : movingCameras)
        if (VirtualCamera* c = camera.Get(); c && c->IsActiveAndEnabled()) c->UpdatePose(deltaTime);
    movingCameras.clear();
    placingBrains.assign(brains.begin(), brains.end());
    for (auto& brain : placingBrains)
        if (CameraBrain* b = brain.Get(); b && b->IsActiveAndEnabled()) b->Place(deltaTime);
    placingBrains.clear();
}

void CameraRig::Add(VirtualCamera& camera) {
    // Keeps one entry per camera, so a repeated Add cannot move it twice in a step.
    Remove(camera);
    cameras.emplace_back(&camera);
}

void CameraRig::Remove(VirtualCamera& camera) {
    std::erase_if(cameras, [&](const auto& c) { return c.Get() == &camera; });
}

void CameraRig::Add(CameraBrain& brain) {
    Remove(brain);
    brains.emplace_back(&brain);
}

void CameraRig::Remove(CameraBrain& brain) {
    std::erase_if(brains, [&](const auto& b) { return b.Get() == &brain; });
}

VirtualCamera* CameraRig::Live() const {
    VirtualCamera* best = nullptr;
    for (auto& ref : cameras) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // With priority and serial pairs (10, 3), (10, 5) and (5, 9), the second wins: the serial
        // counts only between equal priorities.
        if (!best || c->Priority > best->Priority ||
            (c->Priority == best->Priority && c->ActivationSerial() > best->ActivationSerial()))
            best = c;
    }
    return best;
}

}  // namespace Platform
