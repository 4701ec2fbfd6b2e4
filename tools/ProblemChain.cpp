/*
 * Tells the errors a file has of its own from those that repeat the error of a file it refers to.
 * SplitFollowUp recognises one such link by its wording; InnermostCause follows the links inside
 * one message, and FoldFollowUps applies the same test to a list. Since the test is on text, a
 * change to the loader's wording must be matched here.
 */
#include "tools/ProblemChain.h"

#include <functional>

namespace tools {

namespace {

constexpr std::string_view LOAD_PREFIXES[] = {"cannot load template \"", "cannot load \""};

/// Splits "X at /pointer: message" or "X (root): message" of a known file X into its message.
bool MessageOf(std::string_view text, std::string_view file, std::string& message) {
    // The separator is checked right behind the name, so a.json is not taken for the start of
    // a.json5.
    if (text.substr(0, file.size()) != file) return false;
    std::string_view after = text.substr(file.size());
    if (after.substr(0, 9) == " (root): ") {
        message = after.substr(9);
        return true;
    }
    if (after.substr(0, 4) != " at ") return false;
    const size_t colon = after.find(": ");
    if (colon == std::string_view::npos) return false;
    message = after.substr(colon + 2);
    return true;
}

}  // namespace

bool SplitFollowUp(std::string_view message, std::string& target, std::string& rest) {
    for (std::string_view prefix : LOAD_PREFIXES) {
        if (message.substr(0, prefix.size()) != prefix) continue;
        // For `cannot load "a.json": a.json at /x: bad` the target is a.json and the rest is
        // `a.json at /x: bad`; the 3 below skips the quote, the colon and the space.
        const size_t end = message.find("\": ", prefix.size());
        if (end == std::string_view::npos) return false;
        target = message.substr(prefix.size(), end - prefix.size());
        rest = message.substr(end + 3);
        return true;
    }
    return false;
}

std::string InnermostCause(const engine::AssetProblem& problem, std::vector<std::string>* through) {
    std::string text = problem.ToString();
    std::string message = problem.where.message;
    std::string target, rest;
    // Each round strips one link, so the text shrinks and the loop ends. `text` keeps the file and
    // pointer for the caller, while `message` is what the next test reads.
    while (SplitFollowUp(message, target, rest)) {
        std::string inner;
        if (!MessageOf(rest, target, inner)) break;
        if (through) through->push_back(target);
        text = rest;
        message = inner;
    }
    return text;
}

FoldedProblems FoldFollowUps(const std::vector<engine::AssetProblem>& problems) {
    std::set<std::string> broken;  // files with at least one error of their own in the list
    for (const engine::AssetProblem& p : problems)
        if (p.IsError()) broken.insert(p.where.file);

    FoldedProblems out;
    std::map<std::string, std::set<std::string>> referrers;  // file -> files whose load failed on it
    for (const engine::AssetProblem& p : problems) {
        std::string target, rest;
        // A follow-up on a file without an error in the list is kept, because nothing else there
        // would tell of it.
        if (p.IsError() && SplitFollowUp(p.where.message, target, rest) && broken.count(target) && target != p.where.file) {
            referrers[target].insert(p.where.file);
            continue;
        }
        out.problems.push_back(p);
    }
    // A file is reported with its own problems only if one of them is not a follow-up.
    std::set<std::string> reported;
    for (const engine::AssetProblem& p : out.problems)
        if (p.IsError()) reported.insert(p.where.file);
    for (const std::string& file : reported) {
        std::set<std::string>& all = out.dependents[file];
        // Climbs from a file to those that failed on it: if b failed on a and c on b, a gets {b,
        // c}. A file already in the set is not entered again, which ends circular references.
        std::function<void(const std::string&)> collect = [&](const std::string& f) {
            auto it = referrers.find(f);
            if (it == referrers.end()) return;
            for (const std::string& r : it->second)
                if (r != file && all.insert(r).second) collect(r);
        };
        collect(file);
        // The lookup above created the entry; without this, files that broke nothing else would be
        // listed with an empty set.
        if (all.empty()) out.dependents.erase(file);
    }
    return out;
}

}  // namespace tools
