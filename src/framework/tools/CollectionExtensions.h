#pragma once
// CollectionExtensions: list helpers. Random picks draw from the process's
// seeded generator (Platform::Random), so a seed replays them.
#include <cassert>
#include <cstddef>
#include <vector>

#include "platform/services/Random.h"

namespace Vantor::Extensions {

class CollectionExtensions {
public:
    CollectionExtensions() = delete;

    // An element at a uniformly random index of the whole list (not empty).
    template <class T>
    static T& GetRandom(std::vector<T>& list) {
        return GetRandom(list, 0, 0);
    }
    // An element at a uniformly random index in [min, max); max 0 means the
    // list's count. The range must not be empty.
    template <class T>
    static T& GetRandom(std::vector<T>& list, int min, int max) {
        int index = 0;
        return GetRandom(list, index, min, max);
    }
    // As above, and `rng` receives the chosen index.
    template <class T>
    static T& GetRandom(std::vector<T>& list, int& rng, int min, int max) {
        if (max == 0) max = static_cast<int>(list.size());
        assert(min >= 0 && min < max && static_cast<std::size_t>(max) <= list.size() &&
               "GetRandom needs a non-empty index range inside the list; pass max 0 for the whole "
               "list");
        rng = Platform::Random::Range(min, max);
        return list[static_cast<std::size_t>(rng)];
    }
    template <class T>
    static const T& GetRandom(const std::vector<T>& list) {
        return GetRandom(const_cast<std::vector<T>&>(list));
    }

    // A bounded history: below maxCount elements `item` is appended;
    // otherwise the elements move one place towards the front (the first is
    // dropped) and `item` goes last, at index maxCount - 1.
    template <class T>
    static void Push(std::vector<T>& list, T item, int maxCount) {
        if (static_cast<int>(list.size()) < maxCount) {
            list.push_back(std::move(item));
            return;
        }
        if (maxCount <= 0) return;
        for (int i = 1; i < maxCount; ++i)
            list[static_cast<std::size_t>(i - 1)] = std::move(list[static_cast<std::size_t>(i)]);
        list[static_cast<std::size_t>(maxCount - 1)] = std::move(item);
    }
};

}  // namespace Vantor::Extensions
