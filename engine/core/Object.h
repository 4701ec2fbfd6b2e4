#pragma once
// Base of everything that lives in a scene (scene objects and components), and the weak checked
// reference `Ref<T>` that points at one. A Ref is two integers: a slot in a global table and the
// slot's generation. Destroying the target bumps the generation, so every Ref to it reads empty
// from then on; nothing is counted, nothing allocates, and a Ref is trivially copyable.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/BlockAllocator.h"

namespace engine {

class Object {
public:
    Object();
    Object(const Object&);             // a copy is a new object: new slot, new id
    Object& operator=(const Object&);  // keeps this object's identity
    virtual ~Object();

    // Scene objects and components are made and destroyed all through play (a sound object per
    // click, copies of effects); their memory is recycled (BlockAllocator.h).
    static void* operator new(std::size_t size) { return BlockAllocator::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockAllocator::Free(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { ::operator delete(p, align); }

    /// Unique for the whole run, never reused; stable for the life of the object.
    int Id() const { return instanceId; }

    /// Slot and generation of this object in the reference table (what a Ref stores).
    std::uint32_t RefSlot() const { return slot; }
    std::uint32_t RefGeneration() const;

private:
    std::uint32_t slot = 0;
    int instanceId = 0;
};

namespace detail {
struct RefSlot {
    Object* target = nullptr;
    std::uint32_t generation = 1;
};
// Slot 0 is never used: a Ref with slot 0 is the empty reference.
std::vector<RefSlot>& RefTable();
}  // namespace detail

/// Weak reference to an Object-derived T. Reads empty (nullptr) once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) { Reset(other.Get()); }

    Ref& operator=(const T* target) { Reset(target); return *this; }
    Ref& operator=(std::nullptr_t) { slot = 0; generation = 0; return *this; }

    T* Get() const {
        if (slot == 0) return nullptr;
        const detail::RefSlot& s = detail::RefTable()[slot];
        if (s.generation != generation) return nullptr;
        return static_cast<T*>(s.target);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    /// True when the Ref was set to something (alive or destroyed since).
    bool IsAssigned() const { return slot != 0; }

    // Untyped access for the data layer (copying templates, loading): the caller guarantees
    // that `o` is a T.
    Object* GetObject() const {
        if (slot == 0) return nullptr;
        const detail::RefSlot& s = detail::RefTable()[slot];
        return s.generation == generation ? s.target : nullptr;
    }
    void SetObjectUnchecked(const Object* o) {
        if (!o) { slot = 0; generation = 0; return; }
        slot = o->RefSlot();
        generation = o->RefGeneration();
    }

    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    // Without this, `ref == rawPointer` would be ambiguous with the built-in pointer comparison
    // reached through `operator T*()`.
    bool operator==(T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    void Reset(const T* target) {
        if (!target) { slot = 0; generation = 0; return; }
        const Object* o = target;
        slot = o->RefSlot();
        generation = o->RefGeneration();
    }
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
};

/// True when `o` is null or refers to a destroyed object.
template <class T>
bool IsNullOrDestroyed(const Ref<T>& r) { return r.Get() == nullptr; }

}  // namespace engine
