#pragma once
// Utils: the weighted random choice behind every chance roll of the AI.
#include <span>

namespace Arena {

class Utils {
public:
    Utils() = delete;

    // Picks an index with a chance proportional to its weight, drawing one
    // uniform float in [0, 1] (both ends included) from the game's seeded
    // generator. Returned as a float; callers compare it with 0.
    //
    // A draw of exactly 1 falls past every weight and gives the last index,
    // so on [100, 0] index 1 comes up (rarely); all-zero weights also give
    // the last index; an empty list gives -1.
    static float Choose(std::span<const float> probs);

    // The same choice for a given draw `u` in [0, 1]: the point total * u
    // walks the weights in order and stops at the first weight it is
    // strictly below.
    static float ChooseWithDraw(std::span<const float> probs, float u);
};

}  // namespace Arena
