#pragma once
// The toolkit's generic inventory: counted items keyed by an item type, with transaction units
// (a type and a count) for rewards and costs. Counts are plain 64-bit integers: nothing clamps
// them at 0, and a sum past the 64-bit range wraps around (two's complement), never undefined.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Toolkit/SerializableDictionary.h"
#include "engine/core/Arithmetic.h"

namespace ORV::UvelToolkit::Inventory {

/// An item type made of a category and a string identifier within it. Equal when both parts
/// are equal; an absent identifier equals only another absent one (not "").
template <class EnumType>
struct TUTypeStrId {
    EnumType type{};
    std::optional<std::string> id;

    TUTypeStrId() = default;
    TUTypeStrId(EnumType t, std::optional<std::string> i) : type(t), id(std::move(i)) {}

    bool operator==(const TUTypeStrId& o) const { return type == o.type && id == o.id; }
    bool operator!=(const TUTypeStrId& o) const { return !(*this == o); }

    size_t Hash() const {
        size_t h = std::hash<long long>()(static_cast<long long>(type));
        size_t hi = id ? std::hash<std::string>()(*id) : 0x9e3779b9u;
        return h ^ (hi + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }

    template <class V> void Visit(V& v) {
        v("type", type);
        v("id", id);
    }
    // The stored form's identifier is always a string: a key read without one (or with null)
    // is the "" of the game's own entries, and an absent one is written as "". The writer calls
    // this on the copy it writes, never on a key held by an inventory.
    bool OnAfterDeserialize(std::string&) {
        if (!id) id.emplace();
        return true;
    }
    void OnBeforeSerialize() {
        if (!id) id.emplace();
    }
};

template <class TUType>
struct TransactionUnit {
    TUType type{};
    std::int64_t count = 0;

    TransactionUnit() = default;
    TransactionUnit(TUType t, std::int64_t c) : type(std::move(t)), count(c) {}

    template <class V> void Visit(V& v) {
        v("type", type);
        v("count", count);
    }
};

template <class TU>
struct TransactionUnitList {
    std::vector<TU> content;
    template <class V> void Visit(V& v) { v("content", content); }
};

template <class TUType>
struct TUTypeHash {
    size_t operator()(const TUType& t) const { return t.Hash(); }
};

template <class TUType>
class Inventory : public SerializableDictionary<TUType, std::int64_t, TUTypeHash<TUType>> {
public:
    /// The entry's count, 0 when there is no entry (none is created).
    std::int64_t GetCount(const TUType& type) const {
        const std::int64_t* c = this->Find(type);
        return c ? *c : 0;
    }
    /// Adds `count` to the entry, creating it with `count` when absent.
    void AddReward(const TUType& type, std::int64_t count) {
        if (std::int64_t* c = this->Find(type)) *c = engine::WrappingAdd(*c, count);
        else this->Add(type, count);
    }
    void AddReward(const TransactionUnit<TUType>& tu) { AddReward(tu.type, tu.count); }
    template <class TU>
    void AddRewards(const TransactionUnitList<TU>& rewards) {
        for (const auto& tu : rewards.content) AddReward(tu.type, tu.count);
    }
    /// Sets the entry's count, creating the entry when absent.
    void SetCount(const TUType& type, std::int64_t count) {
        if (std::int64_t* c = this->Find(type)) *c = count;
        else this->Add(type, count);
    }
    /// True for a cost of 0; false without an entry; otherwise whether the count covers it.
    bool HasCost(const TransactionUnit<TUType>& tu) const {
        if (tu.count == 0) return true;
        const std::int64_t* c = this->Find(tu.type);
        return c && *c >= tu.count;
    }
    /// Pays the cost when it can; false and no change otherwise.
    bool PayCost(const TransactionUnit<TUType>& tu) {
        if (tu.count == 0) return true;
        if (!HasCost(tu)) return false;
        std::int64_t* c = this->Find(tu.type);
        *c = engine::WrappingSub(*c, tu.count);
        return true;
    }
};

}  // namespace ORV::UvelToolkit::Inventory
