#pragma once
// Switches every character's state machine on (true) or off (false): off while the player changes
// character and when the match is lost.
#include "platform/services/Signal.h"

namespace Arena {

class EnableAllStateMachinesSignal : public Platform::Signal<bool> {};

}  // namespace Arena
