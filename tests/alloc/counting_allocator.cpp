/*
 * Replaces the global allocation functions so that an allocation adds to one shared counter while
 * counting is on. The operators get their memory from malloc or aligned_alloc, so one request
 * could be seen at two levels; once the lower level counts, mallocCounted makes the operators
 * leave it to that level. A static initializer in either half of the #ifdef sets that flag:
 * sanitized builds register a hook, plain builds define the malloc family over glibc's own entry
 * points. A measurement is StartCounting, the code to measure, then StopCounting.
 */
#include "counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVESK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVESK_SANITIZED 1
#endif
#endif

namespace tarvesk::alloc {
namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};
// Where malloc is counted, operator new is counted through it, not twice.
std::atomic<bool> mallocCounted{false};

// Runs inside malloc itself, so it must not allocate: that would call it again without end.
void Count() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
  if (!mallocCounted.load(std::memory_order_relaxed)) Count();
  // malloc(0) may return null, which the next line would take for exhaustion, while operator new
  // owes a non-null pointer.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (!mallocCounted.load(std::memory_order_relaxed)) Count();
  const std::size_t align = static_cast<std::size_t>(alignment);
  // The size is rounded up to a multiple of the alignment, as C11 asked of aligned_alloc: 70 bytes
  // at 64 become 133 / 64 * 64 = 128.
  void* memory = std::aligned_alloc(align, (size + align - 1) / align * align);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

void StartCounting() {
  // Cleared before the switch goes on, so that another thread's first counted allocation is not
  // wiped.
  allocations = 0;
  counting = true;
}

std::size_t StopCounting() {
  counting = false;
  return allocations;
}

}  // namespace tarvesk::alloc

using tarvesk::alloc::Allocate;
using tarvesk::alloc::AllocateAligned;

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms share Allocate and turn its bad_alloc into the null their callers test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
// Memory from malloc and from aligned_alloc both goes back through free, so every form of delete
// can be the same call.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }

#ifdef TARVESK_SANITIZED

// The sanitizers own malloc; they call these on every allocation they serve.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, std::size_t) { tarvesk::alloc::Count(); }
void OnFree(const volatile void*) {}

// If the hook is refused (a result of 0), the flag stays false and operator new goes on counting
// for itself.
const bool hooksInstalled = [] {
  const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  tarvesk::alloc::mallocCounted = installed;
  return installed;
}();

}  // namespace

bool tarvesk::alloc::CountsMalloc() { return hooksInstalled; }

#else

// glibc's own allocator stays reachable under these names.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

extern "C" void* malloc(std::size_t size) {
  tarvesk::alloc::Count();
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  tarvesk::alloc::Count();
  return __libc_calloc(count, size);
}
// One call counts once, whether the block grows, shrinks or stays in place.
extern "C" void* realloc(void* memory, std::size_t size) {
  tarvesk::alloc::Count();
  return __libc_realloc(memory, size);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  tarvesk::alloc::Count();
  return __libc_memalign(alignment, size);
}

namespace {
// From here on operator new relies on the malloc above for its count.
const bool replaced = [] {
  tarvesk::alloc::mallocCounted = true;
  return true;
}();
}  // namespace

bool tarvesk::alloc::CountsMalloc() { return replaced; }

#endif
