#include "platform/tween/Ease.h"

// clang-format off
// tweeny's headers use uint16_t/uint32_t without including <cstdint>, so it
// must come first.
#include <cstdint>
#include <tweeny/tweeny.h>
// clang-format on

#include <algorithm>

namespace Platform {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The ends are exact whatever the curve's float arithmetic gives, so a
    // finished tween lands on its target value, not a hair short of it.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    using E = tweeny::easing;
    switch (ease) {
        case Ease::Linear:
            return E::linearEasing::run(t, 0.0f, 1.0f);
        case Ease::InQuad:
            return E::quadraticInEasing::run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return E::quadraticOutEasing::run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return E::quadraticInOutEasing::run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return E::cubicInEasing::run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return E::cubicOutEasing::run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return E::cubicInOutEasing::run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return E::sinusoidalInOutEasing::run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return E::backOutEasing::run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return E::elasticOutEasing::run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return E::bounceOutEasing::run(t, 0.0f, 1.0f);
    }
    return t;
}

}  // namespace Platform
