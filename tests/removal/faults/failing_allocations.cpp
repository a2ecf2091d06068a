/*
 * Replaces every global operator new and delete of the process so that allocations can be counted
 * and made to fail on request. Every form of new goes through take, which first asks refused
 * whether this numbered allocation is to fail: the throwing forms turn its null into
 * std::bad_alloc, the nothrow forms return the null. The functions of the namespace reset the
 * shared atomics and arm or disarm them, and while disarmed nothing is counted or failed.
 */
#include "failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace removal_tests::allocations {

namespace {

// While false, refused returns at once, neither counting nor failing.
std::atomic<bool> armed{false};
std::atomic<std::size_t> count{0};
std::atomic<std::size_t> target{0};  // 0: none fails
std::atomic<bool> persistent{false};
std::atomic<bool> hit{false};

// Whether this allocation is to fail.
bool refused() noexcept {
    if (!armed.load(std::memory_order_relaxed)) return false;
    // Allocations are numbered from 1 after arming; with target 3, allocations 1 and 2 pass and 3
    // fails, then 4 on pass unless persistent, when 3, 4, 5 and on all fail.
    const std::size_t number = count.fetch_add(1) + 1;
    const std::size_t chosen = target.load();
    const bool fails = chosen != 0 && (number == chosen || (persistent.load() && number > chosen));
    // Set once the chosen allocation came; countOnly clears it.
    if (fails) hit = true;
    return fails;
}

void* take(std::size_t size, std::size_t alignment) noexcept {
    if (refused()) return nullptr;
    // A zero-size malloc may give null, which the throwing forms would take for a failure.
    if (size == 0) size = 1;
    // Up to max_align_t malloc's own alignment is enough, so these blocks go to std::free.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
#ifdef _WIN32
    return _aligned_malloc(size, alignment);
#else
    void* block = nullptr;
    // A nonzero result is a failure, and block is then not used.
    return ::posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
#endif
}

void give(void* block, std::size_t alignment) noexcept {
#ifdef _WIN32
    // Blocks from _aligned_malloc must go to _aligned_free, so give has to get the alignment take
    // got.
    if (alignment > alignof(std::max_align_t)) {
        _aligned_free(block);
        return;
    }
#else
    (void)alignment;
#endif
    std::free(block);
}

void* takeOrThrow(std::size_t size, std::size_t alignment) {
    void* block = take(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void countOnly() {
    // Disarmed first, so that no allocation is counted or failed against a half-reset state; armed
    // again last.
    armed = false;
    target = 0;
    persistent = false;
    hit = false;
    count = 0;
    armed = true;
}

void failAt(std::size_t allocation, bool andAfter) {
    countOnly();
    persistent = andAfter;
    // Set after arming: allocations before it see target 0 and none fails.
    target = allocation;
}

void disarm() { armed = false; }

std::size_t counted() { return count.load(); }

bool struck() { return hit.load(); }

}  // namespace removal_tests::allocations

using removal_tests::allocations::give;
using removal_tests::allocations::take;
using removal_tests::allocations::takeOrThrow;

// Forms without an alignment pass this one, which sends them to malloc and free.
constexpr std::size_t plain = alignof(std::max_align_t);

void* operator new(std::size_t size) { return takeOrThrow(size, plain); }
void* operator new[](std::size_t size) { return takeOrThrow(size, plain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size, plain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size, plain); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(alignment));
}
// Each delete passes the alignment its matching new passed, so the block reaches the right free.
void operator delete(void* block) noexcept { give(block, plain); }
void operator delete[](void* block) noexcept { give(block, plain); }
void operator delete(void* block, std::size_t) noexcept { give(block, plain); }
void operator delete[](void* block, std::size_t) noexcept { give(block, plain); }
void operator delete(void* block, std::align_val_t alignment) noexcept {
    give(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::align_val_t alignment) noexcept {
    give(block, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
    give(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept {
    give(block, static_cast<std::size_t>(alignment));
}
void operator delete(void* block, const std::nothrow_t&) noexcept { give(block, plain); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { give(block, plain); }
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    give(block, static_cast<std::size_t>(alignment));
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    give(block, static_cast<std::size_t>(alignment));
}
