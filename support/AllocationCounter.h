#pragma once
// Heap allocations counted where they all end up, in the C allocator (malloc, calloc, realloc
// and the aligned forms, which operator new goes through too), for the tests and benchmarks
// that check a steady frame or step allocates nothing. Linking the `tr_alloc_counter` library
// and calling anything below brings the counting into the program.
//
//   tr::AllocationCounter count;
//   scene.Frame(dt);
//   EXPECT_EQ(count.Count(), 0);
#include <cstdint>

namespace tr {

/// Allocations made through operator new or the C allocator since the program started (all
/// threads). Under AddressSanitizer those made before main are left out.
std::int64_t AllocationCount();

/// Of those, the ones made through operator new: what C++ code asks for, without what a
/// C library (a GL driver, say) takes from malloc for itself.
std::int64_t NewAllocationCount();

/// Allocations made since this counter was made (or last reset).
class AllocationCounter {
public:
    AllocationCounter() : start(AllocationCount()) {}
    std::int64_t Count() const { return AllocationCount() - start; }
    void Reset() { start = AllocationCount(); }

private:
    std::int64_t start;
};

/// Counts only between Start() and Stop(); several windows add up until Reset(). `newOnly`:
/// counts operator new alone (NewAllocationCount).
class AllocationWindow {
public:
    explicit AllocationWindow(bool newOnly = false) : newOnly(newOnly) {}
    void Start() { startAt = Now(); }
    void Stop() { total += Now() - startAt; }
    void Reset() { total = 0; }
    std::int64_t Total() const { return total; }

private:
    std::int64_t Now() const { return newOnly ? NewAllocationCount() : AllocationCount(); }
    bool newOnly;
    std::int64_t startAt = 0;
    std::int64_t total = 0;
};

}  // namespace tr
