#pragma once
// Problems that only repeat another one. A file that fails because a file it refers to failed
// reports `cannot load "X": <X's first error>` (or `cannot load template "X": ...`), and so on
// down every file that refers to it: one broken prop makes dozens of parts, sections and
// definitions fail with ever longer texts. These helpers find the cause at the bottom of such a
// chain and fold the follow-ups into one list of the files that fail because of it.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetProblem.h"

namespace tools {

/// True when `message` says a referenced file failed to load; `target` is that file and `rest`
/// its first error as text ("X at /pointer: message").
bool SplitFollowUp(std::string_view message, std::string& target, std::string& rest);

/// The cause at the bottom of a chain of follow-ups ("props/socket.json at /root/components/3:
/// unknown component type ..."), and in `through` the files the chain passed on the way (the
/// nearest first). A problem that is no follow-up is its own cause.
std::string InnermostCause(const engine::AssetProblem& problem, std::vector<std::string>* through = nullptr);

/// The problems with every follow-up on a file that has errors of its own left out, and for
/// each such file every file that fails because of it, directly or through others.
struct FoldedProblems {
    std::vector<engine::AssetProblem> problems;               // in their order, causes only
    std::map<std::string, std::set<std::string>> dependents;  // broken file -> files failing because of it
};
FoldedProblems FoldFollowUps(const std::vector<engine::AssetProblem>& problems);

}  // namespace tools
