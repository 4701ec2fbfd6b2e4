#pragma once
// Reading and writing records as JSON files in the persistent data folder.
//
// A file that exists but cannot be read or decoded is moved aside to "<name>.bad" (or
// "<name>.bad.N" when that is taken) before the caller replaces it, so a player's progress is
// never destroyed by a bad write or a bad version. When it cannot be moved (a read-only folder,
// every name taken), it stays where it is and nothing is written over it: each later write of
// that name tries to move it aside first and is skipped, with an error, while that fails. The
// caller's record lives on in memory meanwhile.
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace ORV::UvelToolkit {

class PersitantDataUtils {
public:
    /// The persistent data folder, "/", then `subPath`.
    static std::string GetFullPersitantPath(const std::string& subPath);

    /// True when a record was read into `obj`. A missing file logs only the "Loading " line; a
    /// bad one logs its failure at error level and is kept aside.
    template <class T>
    static bool LoadData(const std::string& subPath, T& obj) {
        std::string text;
        if (!ReadText(subPath, text)) return false;
        std::vector<engine::JsonError> errors;
        T record{};
        engine::Json json = engine::Json::parse(text, nullptr, false);
        std::string failure;
        if (json.is_discarded()) {
            failure = GetFullPersitantPath(subPath) + ": the file is not valid JSON";
        } else if (!engine::ReadFields(json, record, GetFullPersitantPath(subPath), errors)) {
            failure = errors.empty() ? "cannot decode " + GetFullPersitantPath(subPath) : errors.front().ToString();
        }
        if (!failure.empty()) {
            engine::Log::Error(failure);
            KeepAside(subPath);
            return false;
        }
        obj = std::move(record);
        return true;
    }

    /// Writes `obj` as compact JSON, replacing the file atomically; a failure is logged. False
    /// too while an unreadable file at that name could not be kept aside.
    template <class T>
    static bool SaveData(const std::string& subPath, const T& obj) {
        return WriteText(subPath, engine::WriteFields(obj).dump());
    }

    /// Deletes the file when it exists.
    static void RemoveData(const std::string& subPath);

    /// Reads the whole file; false when it is missing (logged: nothing) or unreadable (logged,
    /// kept aside). Logs "Loading <path>" first.
    static bool ReadText(const std::string& subPath, std::string& text);
    static bool WriteText(const std::string& subPath, const std::string& text);
    /// Moves a bad file aside; returns the name it was given, empty when nothing was moved (the
    /// file is then guarded: no write replaces it until a later attempt moves it).
    static std::string KeepAside(const std::string& subPath);
    /// True while an unreadable file at `subPath` waits to be kept aside before any write.
    static bool WaitsToBeKeptAside(const std::string& subPath);
};

}  // namespace ORV::UvelToolkit
