#include "support/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Every allocation reaches the C allocator in the end: operator new, the C++ library's own
// buffers, and libraries that call malloc, calloc or realloc directly (Box2D's block allocator,
// Detour, the C library itself). So the count is kept there, once per call.
//
// Under AddressSanitizer the sanitizer owns malloc; it calls a hook on every allocation it makes
// instead. Elsewhere this file defines malloc and its kin, which the dynamic linker then binds
// for every library of the program, and forwards them to the C library's own entry points.

#if defined(__SANITIZE_ADDRESS__)
#define TR_ALLOCATIONS_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TR_ALLOCATIONS_FROM_SANITIZER 1
#endif
#endif

namespace {
std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> newAllocations{0};

void Note() { allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::int64_t tr::AllocationCount() { return allocations.load(std::memory_order_relaxed); }
std::int64_t tr::NewAllocationCount() { return newAllocations.load(std::memory_order_relaxed); }

#if defined(TR_ALLOCATIONS_FROM_SANITIZER)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                          void (*onFree)(const volatile void*));

namespace {
void OnSanitizerMalloc(const volatile void*, std::size_t) { Note(); }
void OnSanitizerFree(const volatile void*) {}
// Installed before main; allocations of earlier static constructors are not counted, which no
// counting window can see anyway.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnSanitizerMalloc, OnSanitizerFree);
}  // namespace


#else

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    Note();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    Note();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    Note();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    Note();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return 22;  // EINVAL
    Note();
    void* p = __libc_memalign(align, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}  // extern "C"

#endif

namespace {
// operator new goes through malloc, where it is counted; here it is only told apart.
void* Allocate(std::size_t size) {
    newAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    newAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

// The replaced operators sit on malloc/free; tell the compiler the pairing is intended.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    newAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    newAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
