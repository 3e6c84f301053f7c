#pragma once
// Easing curves for tweens: how the eased fraction follows the linear
// fraction of a tween's run. The curves come from tweeny; Evaluate maps
// 0 to 0 and 1 to exactly 1 (overshooting curves pass beyond 1 between).
namespace Platform {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InOutSine,
    OutBack,
    OutElastic,
    OutBounce,
};

// The curve a tween uses unless told otherwise: starts fast, settles gently.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// The eased fraction for a linear fraction t in [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace Platform
