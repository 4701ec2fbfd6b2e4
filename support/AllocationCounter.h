#pragma once
// Heap allocations counted through a replaced global operator new, for the tests and benchmarks
// that check a steady frame or step allocates nothing. Linking the `tr_alloc_counter` library
// and calling anything below brings the replacement into the program.
//
//   tr::AllocationCounter count;
//   scene.Frame(dt);
//   EXPECT_EQ(count.Count(), 0);
#include <cstdint>

namespace tr {

/// Allocations made through any form of operator new since the program started (all threads).
std::int64_t AllocationCount();

/// Allocations made since this counter was made (or last reset).
class AllocationCounter {
public:
    AllocationCounter() : start(AllocationCount()) {}
    std::int64_t Count() const { return AllocationCount() - start; }
    void Reset() { start = AllocationCount(); }

private:
    std::int64_t start;
};

/// Counts only between Start() and Stop(); several windows add up until Reset().
class AllocationWindow {
public:
    void Start() { startAt = AllocationCount(); }
    void Stop() { total += AllocationCount() - startAt; }
    void Reset() { total = 0; }
    std::int64_t Total() const { return total; }

private:
    std::int64_t startAt = 0;
    std::int64_t total = 0;
};

}  // namespace tr
