#pragma once
// A computer character throws the ball in its hand.
#include "platform/services/Signal.h"

namespace Arena {

class BallBase;

class ShootSignal : public Platform::Signal<BallBase*> {};

}  // namespace Arena
