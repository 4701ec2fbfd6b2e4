#pragma once
// Owns the one saved record of type T: loads it on first use, writes the initial record when
// there is no readable file, and writes the whole record whenever asked.
#include <exception>
#include <memory>
#include <string>

#include "Toolkit/PersitantDataUtils.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Log.h"

namespace ORV::UvelToolkit {

template <class T>
class SavedDataController : public engine::Component {
public:
    /// Raised just before each write.
    engine::EventList<> onStoredPlayerDataUpdated;

    SavedDataController() = default;
    SavedDataController(const SavedDataController& o) : engine::Component(o), dataPath(o.dataPath) {}

    /// The record in memory; loads it (or creates the initial one) on first use.
    T& SavedData() {
        if (!savedData) savedData = LoadData();
        return *savedData;
    }

    /// Writes the whole record. A failed write is logged; the record stays in memory and the
    /// next call tries again.
    void SaveData() {
        try {
            onStoredPlayerDataUpdated.Invoke();
        } catch (const std::exception& e) {
            engine::Log::Error("A saved-data subscriber failed: {}", e.what());
        }
        PersitantDataUtils::SaveData(dataPath, SavedData());
    }

    /// Replaces the record with the initial one and writes it; the previous record is lost.
    void ResetData() {
        savedData = GetInitialData();
        SaveData();
    }

    const std::string& DataPath() const { return dataPath; }
    void SetDataPath(std::string path) { dataPath = std::move(path); }

    template <class V> void Visit(V& v) { v("dataPath", dataPath); }

protected:
    /// Fills a new record with the starting values.
    virtual void FillInitialData(T& initialData) = 0;

private:
    std::unique_ptr<T> LoadData() {
        auto loaded = std::make_unique<T>();
        if (PersitantDataUtils::LoadData(dataPath, *loaded)) return loaded;
        savedData = GetInitialData();
        SaveData();
        return std::move(savedData);
    }
    std::unique_ptr<T> GetInitialData() {
        auto initial = std::make_unique<T>();
        FillInitialData(*initial);
        return initial;
    }

    std::string dataPath;  // file name relative to the persistent data folder
    std::unique_ptr<T> savedData;
};

}  // namespace ORV::UvelToolkit
