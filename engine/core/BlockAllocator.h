#pragma once
// Recycled memory for what a scene creates and throws away during play: scene objects,
// components and the small lists they own. Requests up to MAX_BLOCK bytes are served from
// free lists, one per size class of ALIGN bytes, refilled a CHUNK at a time; a freed block
// goes back to its list and is handed out again, so a sound object made for every click, or an
// effect copied and destroyed, takes nothing from the C++ allocator once its sizes have been
// seen. Chunks live as long as the program. Larger requests go to the C++ allocator.
//
// Under AddressSanitizer a free block is poisoned and every block is followed by a poisoned
// guard, so a use after destruction or an overrun is still reported.
//
// Any thread (a lock is taken); every scene change happens on the main thread anyway.
#include <cstddef>
#include <new>

namespace engine {

class BlockAllocator {
public:
    static constexpr std::size_t ALIGN = 16;         // bytes; every block is aligned to it
    static constexpr std::size_t MAX_BLOCK = 1024;   // bytes; larger requests are not recycled
    static constexpr std::size_t CHUNK = 16 * 1024;  // bytes taken at a time for one size class

    /// A block of at least `size` bytes, aligned to ALIGN.
    static void* Allocate(std::size_t size);
    /// Gives back a block from Allocate; `size` is the size it was asked with.
    static void Free(void* block, std::size_t size) noexcept;
};

/// Standard allocator over the BlockAllocator, for the small lists of scene objects.
template <class T>
struct BlockAllocated {
    using value_type = T;
    BlockAllocated() = default;
    template <class U>
    BlockAllocated(const BlockAllocated<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockAllocator::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockAllocator::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocated<U>&) const { return true; }
};

}  // namespace engine
