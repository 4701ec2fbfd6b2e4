#pragma once
// What loading or checking an asset reports: errors (the load fails) and warnings (the load goes
// on; --validate still lists them so designers' typos are caught), each naming the file and the
// JSON pointer of the bad value.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Json.h"

namespace engine {

enum class ProblemLevel { ERROR, WARNING };

struct AssetProblem {
    ProblemLevel level = ProblemLevel::ERROR;
    JsonError where;  // file, JSON pointer, message

    bool IsError() const { return level == ProblemLevel::ERROR; }
    /// "file at /pointer: message" (no level prefix).
    std::string ToString() const { return where.ToString(); }
};

/// The first error among `problems`, or null when there is none.
inline const AssetProblem* FirstError(const std::vector<AssetProblem>& problems) {
    for (const AssetProblem& p : problems)
        if (p.IsError()) return &p;
    return nullptr;
}

/// `text` in double quotes, the way problem messages name files, members and types.
inline std::string Quoted(std::string_view text) { return '"' + std::string(text) + '"'; }

/// The outcome of a Try... load: the value (null when the load failed) and every problem met.
template <class T>
struct LoadResult {
    T* value = nullptr;
    std::vector<AssetProblem> problems;

    explicit operator bool() const { return value != nullptr; }
    /// The first error, or null when there is none.
    const AssetProblem* FirstError() const { return engine::FirstError(problems); }
    int ErrorCount() const {
        int n = 0;
        for (const AssetProblem& p : problems) n += p.IsError() ? 1 : 0;
        return n;
    }
};

}  // namespace engine
