#pragma once
// Weighted pools: ordered lists of rows, each a value and a relative chance, filled in definition
// assets, and the weighted draw over them.
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "Toolkit/RandomGenerator.h"

namespace ORV::UvelToolkit {

/// One row of a weighted pool. Derived rows (difficulty pools, tree pools) add nothing but a name.
template <class T>
struct RandomPoolElement {
    T element{};
    std::int32_t weight = 1;  // relative chance; zero or positive

    template <class V> void Visit(V& v) {
        v("element", element);
        v("weight", weight);
    }
};

class RandomPoolUtils {
public:
    /// Draws one row by weight and returns its element, or the default value of the element type
    /// when no row is drawn (empty pool, all weights below 1).
    ///
    /// Exactly one range draw (0, total + 1) is made, whatever the pool holds. The rows are then
    /// walked in order with a running sum of the positive weights; the first row whose running
    /// sum reaches the draw wins. A draw of 0 goes to the first row of positive weight, so that
    /// row wins with chance (w + 1) / (total + 1) and every later row with w / (total + 1).
    ///
    /// `Row` is a RandomPoolElement (or a type derived from one), or a pointer to one; null rows
    /// are skipped.
    template <class Row>
    static auto DrawElementFromPool(RandomGenerator& random, const std::vector<Row>& pool) {
        using Element = std::decay_t<decltype(RowOf(pool.front())->element)>;
        const std::int64_t total = getPoolMaxValue(pool);
        const std::int64_t a = random.NextRange(0, static_cast<std::int32_t>(total + 1));
        std::int64_t sum = 0;
        for (const Row& entry : pool) {
            const auto* row = RowOf(entry);
            if (!row || row->weight < 1) continue;
            sum += row->weight;
            if (sum >= a) return Element(row->element);
        }
        return Element{};
    }

private:
    template <class Row> static const Row* RowOf(const Row& row) requires(!std::is_pointer_v<Row>) { return &row; }
    template <class Row> static const Row* RowOf(const Row* row) { return row; }
    template <class Row> static const Row* RowOf(const std::unique_ptr<Row>& row) { return row.get(); }
    template <class Row> static const Row* RowOf(const std::shared_ptr<Row>& row) { return row.get(); }

    /// Sum of the weight of every row, kept inside the range draw's bounds (total + 1 must fit).
    template <class Row>
    static std::int64_t getPoolMaxValue(const std::vector<Row>& pool) {
        std::int64_t total = 0;
        for (const Row& entry : pool)
            if (const auto* row = RowOf(entry)) total += row->weight;
        constexpr std::int64_t HIGHEST = std::numeric_limits<std::int32_t>::max() - 1;
        constexpr std::int64_t LOWEST = std::numeric_limits<std::int32_t>::min();
        return total > HIGHEST ? HIGHEST : (total < LOWEST ? LOWEST : total);
    }
};

}  // namespace ORV::UvelToolkit
