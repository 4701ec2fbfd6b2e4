#pragma once
// The engine's key-value storage of text values, kept as one JSON object of strings in
// "prefs.json" in the data folder (Storage).
//
// The file is read on first use, and read again when the data folder has changed since (tests
// and --data-dir). Every change is written at once, atomically; a failed write is logged at error
// level, the values stay in memory and the next change or Save() tries again. A file that is not
// a JSON object of strings (or cannot be read at all, or is no regular file) is moved aside to
// "prefs.json.bad" (".bad.N" when that is taken), the problem is logged at error level, and the
// store starts empty: a bad file is kept for whoever wants to look at it, and never blocks the
// game. When it cannot be moved, it is not written over either: every write tries the move
// first, and is skipped (logged, values kept in memory) while that fails.
//
// Numbers are stored as their decimal text, so the file stays a plain map of texts.
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class KeyValueStore {
public:
    static constexpr std::string_view FILE_NAME = "prefs.json";
    static constexpr std::string_view BAD_FILE_SUFFIX = ".bad";

    /// A store kept in `fileName` (relative to the data folder).
    explicit KeyValueStore(std::string fileName = std::string(FILE_NAME));

    /// The store the engine and the game share, in "prefs.json".
    static KeyValueStore& Shared();

    /// The text under `key`, or `defaultValue` when there is none.
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    /// Removes every key and writes the empty store.
    void DeleteAll();
    /// Writes the store now if a change has not reached the file yet. True when the file holds
    /// the store afterwards.
    bool Save();

    /// The integer under `key`; `defaultValue` when absent or when the text is not an integer.
    int64_t GetInt(std::string_view key, int64_t defaultValue = 0);
    void SetInt(std::string_view key, int64_t value);
    /// The number under `key`; `defaultValue` when absent or when the text is not a number.
    float GetFloat(std::string_view key, float defaultValue = 0.f);
    /// Stored as the shortest text that reads back as the same float.
    void SetFloat(std::string_view key, float value);

    /// Forgets the values in memory; the next call reads the file again.
    void Reload();
    size_t Count();

private:
    void EnsureLoaded();
    void Load();
    bool Write();

    std::string fileName;
    std::string loadedFolder;  // data folder the values were read from
    bool loaded = false;
    bool dirty = false;        // a change has not reached the file
    bool keepAsideFirst = false;  // an unusable file is still in place and must be moved before a write
    std::map<std::string, std::string, std::less<>> values;
};

}  // namespace engine
