#pragma once
// The scene's tweens, advanced once per frame in the tween step. Reached
// through the Tween factories; game code rarely needs it directly.
#include <memory>
#include <vector>

#include "platform/scene/SceneService.h"
#include "platform/tween/Tween.h"

namespace Platform {

class Scene;
class Transform;

class TweenService : public SceneService {
public:
    explicit TweenService(Scene& scene);

    void OnTweensStep(float deltaTime) override;

    void Add(std::shared_ptr<detail::TweenCore> tween);
    // Every tween in play (or paused) on `target`.
    std::vector<Tween> TweensOf(const Transform& target) const;
    // The same into `found` (cleared first), which keeps its capacity.
    void TweensOf(const Transform& target, std::vector<Tween>& found) const;
    // Tweens in play or paused.
    std::size_t ActiveCount() const;

    // A list for TweensOf that keeps its room between uses: taken, filled,
    // given back. A use nested inside another takes an empty one.
    std::vector<Tween> TakeFoundList();
    void GiveBackFoundList(std::vector<Tween>&& list);

private:
    void Prune();
    std::vector<std::shared_ptr<detail::TweenCore>> tweens;
    std::vector<std::shared_ptr<detail::TweenCore>> playing;  // the step's snapshot
    std::vector<Tween> keptFound;
    // A crowded battle's tweens at once: counters shaking, balls and
    // splashes scaling in and out.
    static constexpr std::size_t ReservedTweens = 256;
};

}  // namespace Platform
