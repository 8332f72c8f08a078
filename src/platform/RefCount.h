#pragma once
// Atomic reference count for ABI objects; the owner deletes itself when Release reaches zero.
#include <atomic>
#include <cstdint>

class RefCount {
public:
    explicit RefCount(std::uint32_t initial = 0) : count_(initial) {}
    std::uint32_t Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Acquire-release so that the deleting thread sees every write made under other references.
    std::uint32_t Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    std::uint32_t Value() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint32_t> count_;
};
