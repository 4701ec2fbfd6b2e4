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

#include "engine/core/Reflect.h"

namespace engine {

class Component;
class JsonReader;
class JsonWriter;

struct ComponentType {
    std::string name;
    const std::type_info* info = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
    void (*remapRefs)(Component&, const RefRemapper&) = nullptr;
    // Filled by the data layer's registration (engine/assets/Registry.h).
    void (*read)(Component&, JsonReader&) = nullptr;
    void (*write)(const Component&, JsonWriter&) = nullptr;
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
        if constexpr (std::is_default_constructible_v<T>)
            t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        if constexpr (std::is_copy_constructible_v<T>)
            t.clone = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        if constexpr (VisitableWith<T, RemapVisitor>)
            t.remapRefs = [](Component& c, const RefRemapper& m) {
                RemapVisitor v(m);
                static_cast<T&>(c).Visit(v);
            };
        return Add(std::move(t));
    }

private:
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::unordered_map<std::string, ComponentType*> byName;
};

/// Registers the engine core's own component types (Transform).
void RegisterCoreTypes();

}  // namespace engine
