#pragma once
// A dictionary that is written as JSON through two parallel lists, "keys" and "values". The
// dictionary keeps its entries in insertion order, which is the order the lists are written in.
#include <cstddef>
#include <functional>
#include <spdlog/fmt/fmt.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ORV::UvelToolkit {

template <class TKey, class TValue, class Hash = std::hash<TKey>>
class SerializableDictionary {
public:
    using Entry = std::pair<TKey, TValue>;

    SerializableDictionary() = default;
    virtual ~SerializableDictionary() = default;
    SerializableDictionary(const SerializableDictionary&) = default;
    SerializableDictionary& operator=(const SerializableDictionary&) = default;

    size_t Count() const { return entries.size(); }
    bool ContainsKey(const TKey& key) const { return index.count(key) != 0; }
    const TValue* Find(const TKey& key) const {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second].second;
    }
    TValue* Find(const TKey& key) {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second].second;
    }
    bool TryGetValue(const TKey& key, TValue& out) const {
        if (const TValue* v = Find(key)) { out = *v; return true; }
        return false;
    }
    /// Adds a new entry; false (and nothing changes) when the key is already there.
    bool Add(const TKey& key, TValue value) {
        if (ContainsKey(key)) return false;
        index.emplace(key, entries.size());
        entries.emplace_back(key, std::move(value));
        return true;
    }
    /// The entry's value, created with a default value at the end when absent.
    TValue& operator[](const TKey& key) {
        if (TValue* v = Find(key)) return *v;
        Add(key, TValue{});
        return entries.back().second;
    }
    bool Remove(const TKey& key) {
        auto it = index.find(key);
        if (it == index.end()) return false;
        size_t pos = it->second;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(pos));
        index.erase(it);
        for (auto& [k, i] : index)
            if (i > pos) --i;
        return true;
    }
    void Clear() {
        entries.clear();
        index.clear();
    }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

    /// Mirrors the dictionary into the two lists, in enumeration order.
    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        for (const auto& [k, v] : entries) {
            keys.push_back(k);
            values.push_back(v);
        }
    }
    /// Rebuilds the dictionary from the two lists. False with a message when they differ in
    /// length or a key occurs twice.
    bool OnAfterDeserialize(std::string& error) {
        Clear();
        if (keys.size() != values.size()) {
            error = fmt::format(
                "there are {} keys and {} values after deserialization. Make sure that both key and value types are serializable.",
                keys.size(), values.size());
            return false;
        }
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!Add(keys[i], values[i])) {
                error = fmt::format("An item with the same key has already been added (entry {}).", i);
                Clear();
                return false;
            }
        }
        return true;
    }

    template <class V> void Visit(V& v) {
        v("keys", keys);
        v("values", values);
    }

private:
    std::vector<Entry> entries;
    std::unordered_map<TKey, size_t, Hash> index;
    std::vector<TKey> keys;      // written form
    std::vector<TValue> values;  // written form, values[i] belongs to keys[i]
};

}  // namespace ORV::UvelToolkit
