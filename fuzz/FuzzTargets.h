#pragma once
// The loaders under fuzzing, one function per target, shared by the libFuzzer programs
// (FuzzMain.cpp, built by the fuzz preset) and by the regression test that replays every seed
// and every input that once failed (tests/fuzz, built by the test preset). A target never
// crashes, leaks or trips a sanitizer on any input; where a loaded result can be checked (a
// saved record written and read back) a wrong result aborts.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

using Bytes = std::span<const std::uint8_t>;

struct Target {
    std::string_view name;  // also the folder of its seeds (corpus/<name>) and regressions (regressions/<name>)
    void (*run)(Bytes input);
};

/// Every target, in a fixed order.
std::span<const Target> Targets();
/// The target of that name, or null.
const Target* FindTarget(std::string_view name);

/// Once per process before the first run: quiet logging, the content types registered, a
/// scratch folder of its own (removed at exit) as data folder and assets root.
void Prepare();

}  // namespace fuzz
