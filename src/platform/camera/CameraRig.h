#pragma once
// The scene's virtual cameras and brains, stepped in the late step (after
// LateUpdate, so that everything the cameras follow has moved): first every
// enabled virtual camera moves, then every brain places its camera.
#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/SceneService.h"

namespace Platform {

class Scene;
class VirtualCamera;
class CameraBrain;

class CameraRig : public SceneService {
public:
    explicit CameraRig(Scene& scene) { (void)scene; }

    void OnLateStep(float deltaTime) override;

    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    void Add(CameraBrain& brain);
    void Remove(CameraBrain& brain);

    // The live virtual camera: highest priority, the latest enabled on a tie;
    // none when no virtual camera is enabled.
    VirtualCamera* Live() const;
    std::uint64_t NextSerial() { return ++serial; }

private:
    std::vector<Ref<VirtualCamera>> cameras;
    std::vector<Ref<CameraBrain>> brains;
    // The late step's snapshots of the two lists.
    std::vector<Ref<VirtualCamera>> movingCameras;
    std::vector<Ref<CameraBrain>> placingBrains;
    std::uint64_t serial = 0;
};

}  // namespace Platform
