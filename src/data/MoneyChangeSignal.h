#pragma once
// The player's new money total, dispatched by PlayerData::AddMoney.
#include "platform/services/Signal.h"

namespace Arena {

class MoneyChangeSignal : public Platform::Signal<float> {};

}  // namespace Arena
