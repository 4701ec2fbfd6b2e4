/*
 * Turns each C++ type into a record of plain function pointers, so code that holds only a base
 * reference, a type_info or a name can still work on the concrete object. Register and
 * RegisterAsset fill the record with captureless lambdas that cast back to T, then pass it to Add
 * or AddAsset, which store it by type and index it by name. The Find functions read those maps and
 * return null for an unknown key.
 */
#pragma once
// Explicit registration of component types: name, factory, copy and reference re-targeting
// (what instantiating a template needs), and the data layer's JSON readers and writers.
// Each library registers its types in one function (e.g. engine::RegisterCoreTypes()).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Asset.h"
#include "engine/core/Json.h"
#include "engine/core/Reflect.h"

namespace engine {

class Component;

// Register leaves a function pointer null when T lacks the matching ability, so test each one
// before calling it.
struct ComponentType {
    std::string name;
    // Key of the owning map; it is dereferenced on Add, so it must be set by then.
    const std::type_info* info = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
    void (*remapRefs)(Component&, const RefRemapper&) = nullptr;
    void (*read)(Component&, JsonReader&) = nullptr;
    void (*write)(const Component&, JsonWriter&) = nullptr;
};

/// A definition-asset record type ("$type" of an asset file).
struct AssetType {
    std::string name;
    const std::type_info* info = nullptr;
    std::unique_ptr<Asset> (*create)() = nullptr;
    void (*read)(Asset&, JsonReader&) = nullptr;
    void (*write)(const Asset&, JsonWriter&) = nullptr;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    const ComponentType* Find(const std::type_info& info) const;
    const ComponentType* Find(std::string_view name) const;
    /// Adds or replaces the entry for `type.info`.
    ComponentType& Add(ComponentType type);

    template <class T>
    ComponentType& Register(std::string name) {
        ComponentType t;
        t.name = std::move(name);
        t.info = &typeid(T);
        // An abstract T, or one without a default constructor, still registers; its create just
        // stays null.
        if constexpr (std::is_default_constructible_v<T>)
            t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        if constexpr (std::is_copy_constructible_v<T>)
            t.clone = [](const Component& c) -> std::unique_ptr<Component> {
                // The cast is unchecked, so c must really be a T. An object of a class derived
                // from T would lose its derived part in the copy.
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        if constexpr (VisitableWith<T, RemapVisitor>)
            t.remapRefs = [](Component& c, const RefRemapper& m) {
                RemapVisitor v(m);
                static_cast<T&>(c).Visit(v);
            };
        if constexpr (VisitableWith<T, JsonReader>)
            t.read = [](Component& c, JsonReader& r) { static_cast<T&>(c).Visit(r); };
        // Visit is a single non-const template shared by reading and writing, hence the
        // const_cast; a Visit must not change fields when given a writer.
        if constexpr (VisitableWith<T, JsonWriter>)
            t.write = [](const Component& c, JsonWriter& w) { const_cast<T&>(static_cast<const T&>(c)).Visit(w); };
        return Add(std::move(t));
    }

    template <class T>
    AssetType& RegisterAsset(std::string name) {
        static_assert(std::is_base_of_v<Asset, T>, "definition assets derive from engine::Asset");
        AssetType t;
        t.name = std::move(name);
        t.info = &typeid(T);
        // Unlike in Register there are no ability checks: a T without a default constructor or a
        // fitting Visit fails to compile.
        t.create = []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); };
        t.read = [](Asset& a, JsonReader& r) { static_cast<T&>(a).Visit(r); };
        t.write = [](const Asset& a, JsonWriter& w) { const_cast<T&>(static_cast<const T&>(a)).Visit(w); };
        return AddAsset(std::move(t));
    }
    const AssetType* FindAsset(const std::type_info& info) const;
    const AssetType* FindAsset(std::string_view name) const;
    AssetType& AddAsset(AssetType type);

private:
    // Entries sit behind unique_ptr so that their addresses survive a rehash; the name index and
    // the pointers returned by Find rely on that.
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::unordered_map<std::string, ComponentType*> byName;
    std::unordered_map<std::type_index, std::unique_ptr<AssetType>> assetsByType;
    std::unordered_map<std::string, AssetType*> assetsByName;
};

/// Registers the engine core's own component types (Transform).
void RegisterCoreTypes();

}  // namespace engine
