/*
 * Keeps a map of texts in memory and mirrors it to a JSON file. Reads and changes first call
 * EnsureLoaded(), which loads the file on first use or after a change of data folder; each change
 * then rewrites the whole file through Write(). The dirty flag marks values the file does not hold
 * yet, and keepAsideFirst makes Write() move an unusable file away before replacing it. Numbers
 * are converted to and from text on top of GetString() and SetString().
 */
#include "engine/platform/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Storage.h"

namespace engine {

KeyValueStore::KeyValueStore(std::string fileName_) : fileName(std::move(fileName_)) {}

KeyValueStore& KeyValueStore::Shared() {
    static KeyValueStore store;
    return store;
}

void KeyValueStore::EnsureLoaded() {
    // Without the folder test, values read from one folder would be written into another.
    if (!loaded || loadedFolder != Storage::DataFolder()) Load();
}

// The old values stay in the map until the next access, when Load() clears them along with any
// change not yet written.
void KeyValueStore::Reload() { loaded = false; }

void KeyValueStore::Load() {
    values.clear();
    dirty = false;
    keepAsideFirst = false;
    // Set before reading, so a missing or bad file counts as loaded and is not read again on every
    // call.
    loaded = true;
    loadedFolder = Storage::DataFolder();

    ReadResult read = Storage::ReadAllText(fileName);
    if (read.status == ReadStatus::MISSING) return;
    if (read.status == ReadStatus::BAD_PATH) {
        Log::Error("Key-value store: {}", read.reason);
        return;
    }

    std::string problem;
    if (read.Ok()) {
        // With exceptions off, a syntax error comes back as a discarded value, tested next.
        nlohmann::json doc = nlohmann::json::parse(read.text, nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) {
            problem = "not valid JSON";
        } else if (!doc.is_object()) {
            problem = "not a JSON object";
        } else {
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                // One value of another type condemns the whole file: in {"a": "1", "b": 2} the
                // number 2 is the problem, and "a", already copied, is dropped by the clear below.
                if (!it.value().is_string()) {
                    problem = "the value of \"" + it.key() + "\" is not a text";
                    break;
                }
                values.emplace(it.key(), it.value().get<std::string>());
            }
        }
    } else {
        problem = read.reason;
    }
    if (problem.empty()) return;

    values.clear();
    std::string reason;
    const std::string aside = Storage::KeepAside(fileName, &reason);
    if (!aside.empty()) {
        Log::Error("Key-value store: {} is unusable ({}); kept as {} and starting empty", fileName, problem, aside);
        return;
    }
    // The values can still be used and changed in memory; Write() retries the move before it
    // touches the file.
    keepAsideFirst = true;
    Log::Error("Key-value store: {} is unusable ({}) and could not be kept aside ({}); starting empty, "
               "and it is not written over until it can be",
               fileName, problem, reason);
}

bool KeyValueStore::Write() {
    if (keepAsideFirst) {
        std::string reason;
        // If the unusable file has gone in the meantime, there is nothing to move and the write
        // can go ahead.
        if (Storage::Taken(fileName) && Storage::KeepAside(fileName, &reason).empty()) {
            dirty = true;
            Log::Error("Key-value store: not writing {}: the unusable file there still cannot be kept aside ({})",
                       fileName, reason);
            return false;
        }
        keepAsideFirst = false;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values) doc[k] = v;
    std::string reason;
    // The folder must exist before the file can be written. Either failure fills the same reason
    // and leaves the store dirty for a later attempt.
    if (!Storage::EnsureDataFolder(&reason) || !Storage::WriteAllText(fileName, doc.dump(1, '\t'), &reason)) {
        dirty = true;
        Log::Error("Key-value store: {}", reason);
        return false;
    }
    dirty = false;
    return true;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) {
    EnsureLoaded();
    auto it = values.find(key);
    return it == values.end() ? std::string(defaultValue) : it->second;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    EnsureLoaded();
    auto it = values.find(key);
    // An unchanged value costs no disk write, unless an earlier write failed: then setting the
    // same value again is a retry.
    if (it != values.end() && it->second == value && !dirty) return;
    if (it == values.end()) values.emplace(std::string(key), std::string(value));
    else it->second = std::string(value);
    Write();
}

bool KeyValueStore::HasKey(std::string_view key) {
    EnsureLoaded();
    return values.find(key) != values.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = values.find(key);
    // Deleting an absent key leaves the file alone, so it does not retry a failed write either.
    if (it == values.end()) return;
    values.erase(it);
    Write();
}

void KeyValueStore::DeleteAll() {
    EnsureLoaded();
    values.clear();
    Write();
}

bool KeyValueStore::Save() {
    EnsureLoaded();
    return dirty ? Write() : true;
}

size_t KeyValueStore::Count() {
    EnsureLoaded();
    return values.size();
}

int64_t KeyValueStore::GetInt(std::string_view key, int64_t defaultValue) {
    std::string text = GetString(key);
    int64_t v = 0;
    // The whole text must be consumed: "12" gives 12, while "12abc", " 12" and a number too large
    // for 64 bits give the default.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return (text.empty() || ec != std::errc() || end != text.data() + text.size()) ? defaultValue : v;
}

void KeyValueStore::SetInt(std::string_view key, int64_t value) { SetString(key, std::to_string(value)); }

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) {
    std::string text = GetString(key);
    float v = 0.f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars accepts "inf" and "nan" as numbers, so they need their own test to be refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return defaultValue;
    return v;
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    char buffer[32];
    // to_chars adds no terminating zero; the length comes from the end pointer. 0.1f becomes
    // "0.1".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    SetString(key, ec == std::errc() ? std::string_view(buffer, static_cast<size_t>(end - buffer)) : std::string_view("0"));
}

}  // namespace engine
