#pragma once
// State shared between the GUI thread and the polling thread. The main window owns one
// instance for the life of the program; the polling thread gets a reference to it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Mode of the next polling turn.
enum TPollMode : uint8_t {
    pmMonitor = 0,
    pmScan = 1,
    pmStorage = 2,
};

// One register word, read and written indivisibly by both threads.
using TRegWord = std::atomic<uint16_t>;
using TRegImage = std::unique_ptr<TRegWord[]>;
// Allocates `count` zeroed words; may throw std::bad_alloc.
using TRegImageAllocator = std::function<TRegImage(std::size_t count)>;

struct TPollState {
    // Holding register n lives at index n.
    static constexpr std::size_t RegImageWords = 65535;

    std::atomic<uint8_t> PollMode{pmMonitor};
    // Null when the allocation at start-up failed.
    TRegImage RegImage;

    static TRegImage DefaultAllocator(std::size_t count) {
        return std::make_unique<TRegWord[]>(count);  // value-initialised: all zero
    }

    // Allocates the register image. Returns false (and leaves RegImage null) when
    // memory is short; the caller tells the user.
    bool AllocateRegImage(const TRegImageAllocator& allocate = DefaultAllocator) {
        try {
            RegImage = allocate ? allocate(RegImageWords) : DefaultAllocator(RegImageWords);
        } catch (const std::bad_alloc&) {
            RegImage.reset();
        }
        return RegImage != nullptr;
    }
};
