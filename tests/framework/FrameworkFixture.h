#pragma once
// The framework scene fixture lives in tests/support/ so that the game's
// tests use the same one; this name stays for the tests that include it.
#include "support/FrameworkScene.h"
