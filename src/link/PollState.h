#pragma once
// State shared between the GUI thread and the polling thread. The device link owns one
// instance for the life of the program; the polling thread gets a reference to it.
// Every field is atomic: each register word, flag and count is read and written
// indivisibly, and no field needs a lock but the write queue.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/WriteQueue.h"

// Mode of the next polling turn.
enum TPollMode : uint8_t {
    pmMonitor = 0,
    pmScan = 1,
    pmStorage = 2,
};

// Kind of the link the connect handler opened.
enum TLinkKind : uint8_t {
    lkNone = 0,
    lkSerial = 1,
    lkTcp = 2,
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
    // Millimetres per distance count: register 5 / 32768, after every successful read.
    std::atomic<double> DistScale{1.0};
    std::atomic<uint8_t> LinkKind{lkNone};
    std::atomic<bool> LinkOk{false};
    std::atomic<uint32_t> ErrCount{0};
    std::atomic<bool> TurnDone{true};
    std::atomic<bool> ScanTurn{false};
    // Set by the GUI thread from the start to the end of a storage-timer tick; while it
    // is set, storage turns do not ask for another tick.
    std::atomic<bool> StorageTimerBusy{false};
    // Register writes from the GUI thread, sent by the polling thread.
    TWriteQueue Writes;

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
