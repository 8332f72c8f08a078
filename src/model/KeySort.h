#pragma once
// Key ordering. Up to 32 keys are ordered by insertion sort, so keys at equal positions keep
// their relative order; longer arrays use a library sort, which is stable here as well.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

inline constexpr std::size_t kInsertionSortLimit = 32;

template <class Key, class Less> void SortKeys(std::vector<Key>& keys, Less less) {
    if (keys.size() > kInsertionSortLimit) {
        std::stable_sort(keys.begin(), keys.end(), less);
        return;
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (!less(keys[i], keys[i - 1]))
            continue;
        Key moving = keys[i];
        std::size_t j = i;
        do {
            keys[j] = keys[j - 1];
            --j;
        } while (j > 0 && less(moving, keys[j - 1]));
        keys[j] = moving;
    }
}

// Positions read from packages may be NaN. Ordering them before every number keeps the
// comparison a strict weak order, and such a key never counts as the latest.
inline bool ExactFrameLess(double a, double b) {
    if (std::isnan(b))
        return false;
    return std::isnan(a) || a < b;
}
