#include "platform/tween/TweenService.h"

#include <algorithm>

#include "platform/tween/detail/TweenCore.h"

namespace Platform {

TweenService::TweenService(Scene& scene) {
    (void)scene;
    // Room for a battle's tweens from the start, so the first busy frames do
    // not grow the lists.
    tweens.reserve(ReservedTweens);
    playing.reserve(ReservedTweens);
    keptFound.reserve(16);
}

std::vector<Tween> TweenService::TakeFoundList() {
    std::vector<Tween> list;
    list.swap(keptFound);
    return list;
}

void TweenService::GiveBackFoundList(std::vector<Tween>&& list) {
    list.clear();
    if (list.capacity() > keptFound.capacity()) keptFound.swap(list);
}

void TweenService::Add(std::shared_ptr<detail::TweenCore> tween) {
    tweens.push_back(std::move(tween));
}

void TweenService::OnTweensStep(float deltaTime) {
    // A snapshot: OnComplete may start or kill tweens. Tweens started during
    // the step first move in the next one. The snapshot buffer is kept
    // between steps so that a steady step allocates nothing.
    playing.assign(tweens.begin(), tweens.end());
    for (auto& tween : playing) {
        if (!tween->target) {
            // The transform was destroyed: the tween ends without a word.
            tween->killed = true;
            continue;
        }
        tween->Advance(deltaTime);
    }
    playing.clear();
    Prune();
}

void TweenService::Prune() {
    std::erase_if(tweens, [](const auto& t) { return !t->Alive(); });
}

std::vector<Tween> TweenService::TweensOf(const Transform& target) const {
    std::vector<Tween> found;
    TweensOf(target, found);
    return found;
}

void TweenService::TweensOf(const Transform& target, std::vector<Tween>& found) const {
    found.clear();
    for (auto& t : tweens)
        if (t->Alive() && t->target.Get() == &target) found.push_back(Tween(t));
}

std::size_t TweenService::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens.begin(), tweens.end(), [](const auto& t) { return t->Alive(); }));
}

}  // namespace Platform
