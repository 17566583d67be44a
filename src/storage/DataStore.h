#pragma once
// The data store: recorded distances in mm (`D`), how many of them are valid
// (`StoreCount`), and the intake that appends the new entries of the sensor's
// 40000-entry ring after every block read of a storage polling turn.
//
// Threads. While recording, StorageIntake on the polling thread is the only writer of
// D, StoreCount and RingReadIndex; each value is stored before the count covering it
// is published (release), and readers take one snapshot of the count (acquire) and
// read only below it. Everything that resizes or frees D (Stop, ClearDataStore, Open,
// a new recording) first ends the recording under the intake lock: an intake already
// running is waited for, and every later one finds the store not recording and
// touches nothing. The lock is uncontended except at those moments.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "storage/Decimation.h"
#include "storage/Extremes.h"
#include "core/Global.h"
#include "storage/PageArray.h"

// What one intake did.
struct TIntakeResult {
    int32_t Appended = 0;
    // This intake filled the store: the caller sets PollMode to pmMonitor, and the
    // next storage-timer tick performs Stop.
    bool RecordingEnded = false;
};

enum class TLoadStatus {
    Ok,
    NoMemory,  // the store could not get the room; it is left empty
    Failed,    // the filler reported failure; the store is left empty
};

// Handed to whatever fills the store on Open: the room for the values, and the call
// that declares a front part of it final. The block summary of a large load is built
// on a second thread while the filler goes on reading, so it costs little extra time.
class TStoreFiller {
public:
    float* Data() const { return data; }
    int64_t Size() const { return size; }
    // Values [0, upTo) are final and will not be written again. Calls must not go
    // backwards.
    void Filled(int64_t upTo);

private:
    friend class TDataStore;
    struct TFolder;
    TStoreFiller(float* d, int64_t n, TBlockSummary& s);
    ~TStoreFiller();
    // Waits until the summary covers everything declared filled.
    void Finish();

    float* data;
    int64_t size;
    TBlockSummary& summary;
    int64_t folded = 0;  // without a folder
    std::unique_ptr<TFolder> folder;
};

class TDataStore {
public:
    // Values a recording can hold: 630,720,000 bytes.
    static constexpr int32_t StoreCapacity = 157'680'000;
    // The recording ends by itself once fewer than this many free places are left.
    static constexpr int32_t CapacityReserve = 2;

    // The sensor's ring as seen in the words of one block read (registers 0..40099).
    static constexpr int32_t RingEntries = LastBufferRegister - Buffer1First + 1;  // 40000
    static constexpr std::size_t RingFirstWord = Buffer1First;
    static constexpr std::size_t RingPositionWord = RegRingWritePosition;
    static constexpr std::size_t BlockWords = LastBufferRegister + 1;

    // The most values an opened file may hold: StoreCount is a signed 32-bit count.
    static constexpr int64_t MaxLoadCount = INT32_MAX;

    // `capacity` other than StoreCapacity is for tests of the capacity rule.
    explicit TDataStore(int32_t capacity = StoreCapacity);
    TDataStore(const TDataStore&) = delete;
    TDataStore& operator=(const TDataStore&) = delete;

    // --- GUI thread ---

    // Record: an empty store with D at full capacity, recording. False when
    // the memory cannot be had: the store is then empty and not recording, nothing
    // thrown (the window shows "Не хватает памяти" and leaves PollMode alone).
    bool StartRecording();
    // Stop: ends the recording (waiting for an intake in progress) and shrinks D to
    // StoreCount values in place. Returns StoreCount. Harmless when idle.
    int32_t Stop();
    // Ends any recording (waiting for an intake in progress), StoreCount := 0,
    // RingReadIndex := 0, D released.
    void ClearDataStore();
    // Open: ends any recording, empties the store, gives D `n` values and lets `fill`
    // write them. On any failure the store ends empty.
    TLoadStatus Load(int64_t n, const std::function<bool(TStoreFiller&)>& fill);

    bool IsRecording() const { return recording.load(std::memory_order_acquire); }

    // --- polling thread ---

    // Appends the ring entries written since the previous intake. `words` are the
    // registers 0..40099 of one block read; each value is counts × DistScale in
    // double, rounded to float. Does nothing unless recording.
    TIntakeResult StorageIntake(std::span<const uint16_t> words, double DistScale);
    TIntakeResult StorageIntake(std::span<const std::atomic<uint16_t>> words, double DistScale);

    // --- readers (GUI thread) ---

    int32_t StoreCount() const { return count.load(std::memory_order_acquire); }
    const float* D() const { return data.Data(); }
    // One snapshot of the count with the values and summary below it.
    TStoreView View() const;
    int32_t RingReadIndex() const;
    int32_t Capacity() const { return capacity; }
    // Values D has room for: the capacity while recording, StoreCount after Stop.
    std::size_t AllocatedValues() const { return data.Size(); }
    std::size_t SummaryBytes() const { return summary.MemoryBytes(); }

private:
    template <typename Word>
    TIntakeResult Intake(const Word* words, std::size_t size, double scale);
    template <typename Word>
    void Append(const Word* ring, int32_t first, int32_t end, double scale, int64_t& c);
    // With the intake lock held: not recording, empty, nothing allocated.
    void EmptyLocked();

    const int32_t capacity;
    mutable std::mutex intakeLock;
    std::atomic<bool> recording{false};  // written with intakeLock held
    std::atomic<int32_t> count{0};
    int32_t ringReadIndex = 0;  // intakeLock
    TPageArray<float> data;
    TBlockSummary summary;
};
