/*
 * Reads, writes and deletes saved text through Storage and logs failures. A file that cannot be
 * read is moved aside by KeepAside; if the move fails, its full path enters a guarded set, and
 * WriteText refuses that path until the move succeeds or the file is gone. The set is held in
 * memory only, so it does not outlast the process.
 */
#include "Toolkit/PersitantDataUtils.h"

#include <set>

#include "engine/platform/Storage.h"

namespace ORV::UvelToolkit {

std::string PersitantDataUtils::GetFullPersitantPath(const std::string& subPath) {
    return engine::Storage::FullPath(subPath);
}

bool PersitantDataUtils::ReadText(const std::string& subPath, std::string& text) {
    engine::Log::Info("Loading " + GetFullPersitantPath(subPath));
    engine::ReadResult r = engine::Storage::ReadAllText(subPath);
    // The caller's text is assigned only on OK and keeps its old content otherwise, so the return
    // value has to be checked.
    switch (r.status) {
        case engine::ReadStatus::OK:
            text = std::move(r.text);
            return true;
        // A missing file is an ordinary outcome: it returns false without logging an error.
        case engine::ReadStatus::MISSING:
            return false;
        case engine::ReadStatus::BAD_PATH:
            engine::Log::Error("Cannot read saved data \"{}\": {}", subPath, r.reason);
            return false;
        case engine::ReadStatus::UNREADABLE:
            engine::Log::Error("Cannot read {}: {}", GetFullPersitantPath(subPath), r.reason);
            // Moving the file away now keeps a later save to the same path from overwriting its
            // content.
            KeepAside(subPath);
            return false;
    }
    // Reached only by a status outside the cases above.
    return false;
}

namespace {
/// Full paths of the unreadable files that could not be moved aside yet. By full path, so a
/// change of data folder does not carry the guard over to another file.
std::set<std::string>& Guarded() {
    static std::set<std::string> paths;
    return paths;
}
}  // namespace

bool PersitantDataUtils::WaitsToBeKeptAside(const std::string& subPath) {
    return Guarded().count(GetFullPersitantPath(subPath)) != 0;
}

bool PersitantDataUtils::WriteText(const std::string& subPath, const std::string& text) {
    // A guarded path gets a new attempt at the move on each write. When it succeeds, KeepAside
    // itself lifts the guard and the write goes ahead; when it fails, the write is given up.
    if (WaitsToBeKeptAside(subPath)) {
        if (!engine::Storage::Taken(subPath)) {
            Guarded().erase(GetFullPersitantPath(subPath));  // removed by someone else meanwhile
        } else if (KeepAside(subPath).empty()) {
            engine::Log::Error("Not writing {}: the unreadable file there could not be kept aside yet",
                               GetFullPersitantPath(subPath));
            return false;
        }
    }
    std::string reason;
    if (engine::Storage::WriteAllText(subPath, text, &reason)) return true;
    engine::Log::Error("Cannot write {}: {}", GetFullPersitantPath(subPath), reason);
    return false;
}

void PersitantDataUtils::RemoveData(const std::string& subPath) {
    // Data that is already absent counts as removed, so nothing is logged.
    if (!engine::Storage::Exists(subPath)) return;
    std::string reason;
    if (!engine::Storage::Delete(subPath, &reason))
        engine::Log::Error("Cannot delete {}: {}", GetFullPersitantPath(subPath), reason);
}

// Returns the sub-path the file was moved to, or an empty string on failure, which WriteText
// relies on to decide whether it may write.
std::string PersitantDataUtils::KeepAside(const std::string& subPath) {
    std::string reason;
    std::string target = engine::Storage::KeepAside(subPath, &reason);
    if (target.empty()) {
        engine::Log::Error("Cannot keep the unreadable file {} aside ({}); it will not be written over",
                           GetFullPersitantPath(subPath), reason);
        Guarded().insert(GetFullPersitantPath(subPath));
        return {};
    }
    // Lifts a guard left by an earlier failed attempt; erasing a path that was never guarded does
    // nothing.
    Guarded().erase(GetFullPersitantPath(subPath));
    engine::Log::Warning("The unreadable file was kept as {}", GetFullPersitantPath(target));
    return target;
}

}  // namespace ORV::UvelToolkit
