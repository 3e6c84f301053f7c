#pragma once
// A per-scene service (physics world, navigation, tweens, ...), created on
// first request through Scene::GetService<T>() and destroyed with the scene,
// after every object. The scene calls it at its fixed places in the frame.
namespace Platform {

class Scene;

class SceneService {
public:
    virtual ~SceneService() = default;
    // After FixedUpdate, once per fixed step: the physics step and its events.
    virtual void OnFixedStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
    // After Update and the routines: navigation agents move.
    virtual void OnAgentsStep(float deltaTime) { (void)deltaTime; }
    // After the deferred-work queue: tweens advance.
    virtual void OnTweensStep(float deltaTime) { (void)deltaTime; }
    // After LateUpdate, before render: cameras settle, animators pose.
    virtual void OnLateStep(float deltaTime) { (void)deltaTime; }
    // At the end of the frame, after the routines waiting for it and just
    // before the pending destroys (the object pool returns what was
    // released during the frame).
    virtual void OnEndOfFrame() {}
};

}  // namespace Platform
