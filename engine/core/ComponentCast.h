#pragma once
// "Is this component a T?" without a dynamic_cast per component. The scene's look-ups
// (Find<T>, FindAll<T>, ...) ask it of every component they pass, and dynamic_cast answers by
// walking the class hierarchy and comparing type names: in a headless race that was a tenth of
// the time. The answer depends on the component's concrete type only, so each T keeps a small
// table from concrete type to answer (where the T sits inside such a component, or that it holds
// none), filled by one dynamic_cast the first time a concrete type is met.
//
// The table is a fixed array, so a look-up never allocates; a concrete type met once it is full
// is cast the slow way, every time. Like the scene itself, look-ups belong to one thread.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace engine::detail {

template <class T, std::size_t SLOTS = 256>
class ComponentCast {
    static_assert(SLOTS > 0 && (SLOTS & (SLOTS - 1)) == 0, "the slot count is a power of two");

public:
    /// `component` as a T, or null when it is none (what dynamic_cast<T*> gives). Not null.
    static T* From(Component* component) {
        if constexpr (std::is_base_of_v<T, Component>) {
            return component;
        } else {
            const std::type_info* concrete = &typeid(*component);
            std::size_t i = Hash(concrete);
            for (std::size_t probe = 0; probe < SLOTS; ++probe, i = (i + 1) & (SLOTS - 1)) {
                Entry& e = entries[i];
                if (e.type == concrete) return e.offset == NONE ? nullptr : At(component, e.offset);
                if (!e.type) {
                    T* t = dynamic_cast<T*>(component);
                    e.type = concrete;
                    e.offset = t ? static_cast<std::ptrdiff_t>(Address(t) - Address(component)) : NONE;
                    return t;
                }
            }
            return dynamic_cast<T*>(component);
        }
    }

    /// Concrete types remembered so far (tests).
    static std::size_t Remembered() {
        std::size_t n = 0;
        for (const Entry& e : entries) n += e.type ? 1 : 0;
        return n;
    }

private:
    // A concrete type's T always sits at the same distance from its Component base, whatever
    // the inheritance (virtual bases too): the layout of a complete object is fixed by its type.
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;  // bytes from the Component base to the T, or NONE
    };
    static constexpr std::ptrdiff_t NONE = PTRDIFF_MIN;

    static std::size_t Hash(const std::type_info* type) {
        // Type descriptors sit close together in memory: spread their addresses over the slots.
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 40) &
               (SLOTS - 1);
    }
    template <class P> static std::uintptr_t Address(P* p) {
        return reinterpret_cast<std::uintptr_t>(static_cast<const volatile void*>(p));
    }
    static T* At(Component* component, std::ptrdiff_t offset) {
        return reinterpret_cast<T*>(Address(component) + static_cast<std::uintptr_t>(offset));
    }

    static inline Entry entries[SLOTS] = {};
};

}  // namespace engine::detail
