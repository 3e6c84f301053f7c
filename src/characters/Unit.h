#pragma once
// Unit: the class of the computer-controlled character templates. It adds
// nothing to UnitBase; once a match runs all characters are interchangeable.
#include "characters/UnitBase.h"

namespace Arena {

class Unit : public UnitBase {};

}  // namespace Arena
