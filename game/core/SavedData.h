#pragma once
// The player's saved progress: the inventory of coins, best score and level index, and the two
// settings. Written whole to the saved file after every change.
#include <cstdint>

#include "Toolkit/Inventory/Inventory.h"
#include "Toolkit/SavedDataController.h"

enum class SavedDataTUCategory : std::int32_t {
    CURRENCY = 0,
    SKIN = 1,
    BEST_SCORE_DEFAULT = 10,
    PLAYER_LEVEL = 11,
};

class SavedDataTUType : public ORV::UvelToolkit::Inventory::TUTypeStrId<SavedDataTUCategory> {
public:
    using TUTypeStrId::TUTypeStrId;
    SavedDataTUType() = default;

    static const SavedDataTUType CURRENCY;            // coins owned
    static const SavedDataTUType BEST_SCORE_DEFAULT;  // best level score so far
    static const SavedDataTUType LEVEL_IDX;           // level index to play next
};

template <>
struct std::hash<SavedDataTUType> {
    size_t operator()(const SavedDataTUType& t) const { return t.Hash(); }
};

class SavedDataTU : public ORV::UvelToolkit::Inventory::TransactionUnit<SavedDataTUType> {
public:
    SavedDataTU() = default;
    SavedDataTU(SavedDataTUCategory category, std::string id, std::int32_t count)
        : TransactionUnit(SavedDataTUType(category, std::move(id)), count) {}
    SavedDataTU(const SavedDataTUType& type, std::int32_t count) : TransactionUnit(type, count) {}
};

class SavedDataTUList : public ORV::UvelToolkit::Inventory::TransactionUnitList<SavedDataTU> {};

class SavedDataInventory : public ORV::UvelToolkit::Inventory::Inventory<SavedDataTUType> {};

struct SavedData {
    SavedDataInventory inventory;
    bool vibrationEnabled = true;
    bool audioEnabled = false;  // a new player starts with sound off

    template <class V> void Visit(V& v) {
        v("inventory", inventory);
        v("vibrationEnabled", vibrationEnabled);
        v("audioEnabled", audioEnabled);
    }
};

/// The game's saved-data component: a new player's record is exactly a new SavedData.
class SavedDataController : public ORV::UvelToolkit::SavedDataController<SavedData> {
protected:
    void FillInitialData(::SavedData&) override {}
};
