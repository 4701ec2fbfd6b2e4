/*
 * Serves small requests from one free list per size class, under a single lock shared by all
 * classes. Allocate pops a block and calls Refill when the list is empty; Free pushes it back.
 * Requests above MAX_BLOCK bypass the lists in both directions, so Free must get the size given to
 * Allocate.
 */
#include "engine/core/BlockAllocator.h"

#include <array>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TR_BLOCKS_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TR_BLOCKS_POISONED 1
#endif
#endif

#if defined(TR_BLOCKS_POISONED)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace engine {

namespace {

#if defined(TR_BLOCKS_POISONED)
constexpr std::size_t GUARD = BlockAllocator::ALIGN;  // poisoned bytes after every block
#else
constexpr std::size_t GUARD = 0;
#endif

constexpr std::size_t CLASSES = BlockAllocator::MAX_BLOCK / BlockAllocator::ALIGN;

// The link lives in the free block's own first bytes, so the lists need no extra memory.
struct FreeBlock {
    FreeBlock* next;
};

struct State {
    std::mutex lock;
    std::array<FreeBlock*, CLASSES> free{};
    std::vector<void*> chunks;  // every chunk, held for the program's life (and for leak checkers)
};

// Never destroyed: objects of static lifetime may give their blocks back after main() returns.
State& S() {
    static State* state = new State();
    return *state;
}

// Sizes 0 to 16 give class 0, 17 gives 1 and 1024 gives 63, the last.
std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / BlockAllocator::ALIGN; }

// Carves a new chunk into blocks of class `c` and lists them (the caller holds the lock).
void Refill(State& s, std::size_t c) {
    const std::size_t stride = (c + 1) * BlockAllocator::ALIGN + GUARD;
    // Without a guard, class 2 has a stride of 48 bytes and 16384 / 48 = 341 blocks.
    const std::size_t count = BlockAllocator::CHUNK / stride > 0 ? BlockAllocator::CHUNK / stride : 1;
    auto* chunk = static_cast<unsigned char*>(::operator new(stride * count, std::align_val_t(BlockAllocator::ALIGN)));
    s.chunks.push_back(chunk);
    // Runs backwards, so the list hands blocks out in rising address order.
    for (std::size_t i = count; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + i * stride);
        b->next = s.free[c];
        s.free[c] = b;
        ASAN_POISON_MEMORY_REGION(chunk + i * stride, stride);
    }
}

}  // namespace

void* BlockAllocator::Allocate(std::size_t size) {
    if (size > MAX_BLOCK) return ::operator new(size, std::align_val_t(ALIGN));
    State& s = S();
    const std::size_t c = ClassOf(size);
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.free[c]) Refill(s, c);
    FreeBlock* b = s.free[c];
    // Only the link is opened before it is read; the whole block follows once it is off the list.
    ASAN_UNPOISON_MEMORY_REGION(b, sizeof(FreeBlock));
    s.free[c] = b->next;
    ASAN_UNPOISON_MEMORY_REGION(b, (c + 1) * ALIGN);
    return b;
}

void BlockAllocator::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > MAX_BLOCK) {
        ::operator delete(block, std::align_val_t(ALIGN));
        return;
    }
    State& s = S();
    const std::size_t c = ClassOf(size);
    std::lock_guard<std::mutex> guard(s.lock);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = s.free[c];
    s.free[c] = b;
    // Poisoned last, because the link had to be written first.
    ASAN_POISON_MEMORY_REGION(block, (c + 1) * ALIGN);
}

}  // namespace engine
