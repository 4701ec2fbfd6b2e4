#pragma once
// Operations built on the random generator. Each one states which draws it makes, in which
// order: level generation replays a level from its seed, so a helper that draws one time more or
// less changes every level that follows.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Toolkit/RandomGenerator.h"

namespace ORV::UvelToolkit {

class RandomExtensions {
public:
    /// The generator's complete state. No draw.
    static RandomState Save(const RandomGenerator& random);
    /// A new, independent generator that continues with exactly the draws the saved one would
    /// have made next. No draw. Empty, with `error` set, when the bytes are not a saved state.
    static std::optional<RandomGenerator> Restore(const RandomState& state, std::string* error = nullptr);

    /// True when the unit draw is 0.5 or more. One unit draw.
    static bool Bool(RandomGenerator& random);
    /// Between the two bounds, both inclusive, in either order. No draw when n1 == n2, else one
    /// integer draw.
    static int MinMax(RandomGenerator& random, int n1, int n2);
    /// min + (max - min) * unit, in double precision, rounded to float. The bounds are not
    /// reordered. One unit draw, always.
    static float MinMax(RandomGenerator& random, float min, float max);
    /// 0 .. listCount - 1, as MinMax(0, listCount - 1): a count of 1 gives 0 without a draw.
    static int ListIndex(RandomGenerator& random, int listCount);
    /// ListIndex with the collection's count.
    template <class C>
        requires requires(const C& c) { { c.size() } -> std::convertible_to<std::size_t>; }
    static int ListIndex(RandomGenerator& random, const C& collection) {
        return ListIndex(random, static_cast<int>(collection.size()));
    }
    /// The element at ListIndex(list). The list must not be empty: an empty list still makes
    /// the index draw, logs an error and yields a default value.
    template <class T>
    static const T& ListElem(RandomGenerator& random, const std::vector<T>& list) {
        const int index = ListIndex(random, list);
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
            ReportEmptyList();
            static const T none{};
            return none;
        }
        return list[static_cast<std::size_t>(index)];
    }

private:
    static void ReportEmptyList();
};

}  // namespace ORV::UvelToolkit
