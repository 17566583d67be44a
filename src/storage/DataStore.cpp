/*
 * Implements the data store and its filler. For recording, StartRecording allocates the full
 * capacity. Each StorageIntake on the polling thread then copies the new ring entries, folds them
 * into the block summary and only then publishes the count. Stop, ClearDataStore and Load first
 * end the recording under intakeLock, then resize or free the arrays. For a load, Load allocates n
 * values and hands a TStoreFiller to the callback. The filler folds the summary either inline or
 * on a worker thread. Finish waits for that folding before the arrays can be freed or the count
 * published.
 */
#include "storage/DataStore.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace {

// These overloads let the single Intake template read either plain words or atomic words. Each
// atomic word is loaded on its own, with relaxed order.
inline uint16_t ReadWord(const uint16_t& w) { return w; }
inline uint16_t ReadWord(const std::atomic<uint16_t>& w) {
    return w.load(std::memory_order_relaxed);
}

}  // namespace

// The summary of a large load is folded on a thread of its own, chunk by chunk as the
// filler declares them final; a small one is folded on the spot.
struct TStoreFiller::TFolder {
    // This is 2^20 = 1,048,576 values; a load smaller than that is folded on the filling thread.
    static constexpr int64_t MinBackgroundValues = int64_t(1) << 20;

    std::mutex lock;
    std::condition_variable wake;
    // The furthest index declared filled so far. Filled only raises it.
    int64_t ready = 0;    // lock
    bool finish = false;  // lock
    std::thread worker;

    void Run(const float* data, TBlockSummary& summary) {
        int64_t done = 0;
        for (;;) {
            int64_t upTo;
            {
                std::unique_lock l(lock);
                // The predicate guards against spurious wakeups. The thread wakes for new filled
                // values or for a finish request.
                wake.wait(l, [&] { return ready > done || finish; });
                upTo = ready;
                // Once finish is set, the loop keeps folding until it has caught up with ready,
                // and only then returns. So Finish returns with everything declared filled already
                // folded.
                if (upTo == done) return;  // finishing, nothing left
            }
            // Folding happens outside the lock, so Filled never waits for a fold in progress.
            summary.Fold(data, done, upTo);
            done = upTo;
        }
    }
};

TStoreFiller::TStoreFiller(float* d, int64_t n, TBlockSummary& s) : data(d), size(n), summary(s) {
    // Below the threshold, folder stays null and Filled folds inline using `folded`.
    if (n < TFolder::MinBackgroundValues) return;
    try {
        auto f = std::make_unique<TFolder>();
        f->worker = std::thread([this, raw = f.get()] { raw->Run(data, summary); });
        folder = std::move(f);
    } catch (const std::exception&) {
        // A failed allocation or thread start leaves no running worker, so the filler falls back
        // to inline folding.
        folder.reset();  // no thread to be had: fold on the spot
    }
}

// Joining here means the worker never outlives the filler; destroying a joinable std::thread would
// call std::terminate.
TStoreFiller::~TStoreFiller() { Finish(); }

void TStoreFiller::Filled(int64_t upTo) {
    // Clamped to the size. A value not above what is already declared is ignored on both paths.
    upTo = std::min(upTo, size);
    if (folder) {
        {
            std::lock_guard l(folder->lock);
            if (upTo <= folder->ready) return;
            folder->ready = upTo;
        }
        folder->wake.notify_one();
        return;
    }
    if (upTo <= folded) return;
    summary.Fold(data, folded, upTo);
    folded = upTo;
}

void TStoreFiller::Finish() {
    // The joinable test makes a second Finish, such as the destructor's after Load's explicit
    // call, do nothing.
    if (!folder || !folder->worker.joinable()) return;
    {
        std::lock_guard l(folder->lock);
        folder->finish = true;
    }
    folder->wake.notify_one();
    folder->worker.join();
}

// A negative capacity becomes 0.
TDataStore::TDataStore(int32_t capacity) : capacity(std::max<int32_t>(capacity, 0)) {}

void TDataStore::EmptyLocked() {
    recording.store(false, std::memory_order_release);
    count.store(0, std::memory_order_release);
    ringReadIndex = 0;
    data.Release();
    summary.Release();
}

bool TDataStore::StartRecording() {
    std::lock_guard lock(intakeLock);
    // The previous content goes first, so two full stores never coexist.
    EmptyLocked();
    constexpr auto steady = TPageArrayBase::TFill::Steady;
    if (!data.Allocate(std::size_t(capacity), steady) || !summary.Allocate(capacity, steady)) {
        data.Release();
        summary.Release();
        // A half-done allocation is released too, so a failure leaves the store empty.
        return false;
    }
    recording.store(true, std::memory_order_release);
    return true;
}

int32_t TDataStore::Stop() {
    {
        std::lock_guard lock(intakeLock);
        // Taking the lock waits for an intake in progress. Every later intake then sees recording
        // false and leaves D alone.
        recording.store(false, std::memory_order_release);
    }
    // No intake can touch D any more.
    const int32_t c = StoreCount();
    // The count cannot change any more, so it is safe to shrink to exactly that many values.
    data.ShrinkTo(std::size_t(c));
    summary.ShrinkTo(c);
    return c;
}

void TDataStore::ClearDataStore() {
    std::lock_guard lock(intakeLock);
    EmptyLocked();
}

TLoadStatus TDataStore::Load(int64_t n, const std::function<bool(TStoreFiller&)>& fill) {
    {
        std::lock_guard lock(intakeLock);
        EmptyLocked();
    }
    // Checked after emptying, so a rejected size still leaves the store empty. For example, n =
    // 2^31 fails.
    if (n < 0 || n > MaxLoadCount) return TLoadStatus::Failed;
    constexpr auto bulk = TPageArrayBase::TFill::Bulk;
    if (!data.Allocate(std::size_t(n), bulk) || !summary.Allocate(n, bulk)) {
        data.Release();
        summary.Release();
        return TLoadStatus::NoMemory;
    }
    bool ok = false;
    {
        TStoreFiller filler(data.Data(), n, summary);
        try {
            // An empty function, a false return and an exception all count as failure.
            ok = fill && fill(filler);
        } catch (...) {
            ok = false;
        }
        // On success all n values are declared final, even if the filler never called Filled, so
        // the summary covers the whole store.
        if (ok) filler.Filled(n);
        // This also runs on failure, before the Release calls below free what the worker reads.
        filler.Finish();  // no folding may outlive the arrays
    }
    if (!ok) {
        data.Release();
        summary.Release();
        return TLoadStatus::Failed;
    }
    // Published last, so a reader never sees a count over a store that is only partly loaded or
    // summarised.
    count.store(int32_t(n), std::memory_order_release);
    return TLoadStatus::Ok;
}

TStoreView TDataStore::View() const {
    const int32_t c = StoreCount();
    // An empty store hands out no summary.
    return {data.Data(), c, c > 0 ? &summary : nullptr};
}

int32_t TDataStore::RingReadIndex() const {
    std::lock_guard lock(intakeLock);
    return ringReadIndex;
}

template <typename Word>
void TDataStore::Append(const Word* ring, int32_t first, int32_t end, double scale, int64_t& c) {
    // For capacity 10, c = 8 and 5 new entries, take is 2 and the other 3 are dropped.
    const int64_t take = std::min<int64_t>(end - first, capacity - c);
    if (take <= 0) return;  // the surplus beyond the capacity is dropped
    float* d = data.Data() + c;
    // The product is formed in double and then rounded once to float. For example, 1234 counts ×
    // 0.01 gives the float nearest 12.34.
    for (int64_t i = 0; i < take; ++i) d[i] = float(double(ReadWord(ring[first + i])) * scale);
    // The summary is folded before the count is published, so every value below a published count
    // is already summarised.
    summary.Fold(data.Data(), c, c + take);
    c += take;
    // The release store pairs with the readers' acquire load in StoreCount, so each value is
    // visible before the count that covers it.
    count.store(int32_t(c), std::memory_order_release);
}

template <typename Word>
TIntakeResult TDataStore::Intake(const Word* words, std::size_t size, double scale) {
    std::lock_guard lock(intakeLock);
    TIntakeResult result;
    // A short read consumes nothing.
    if (!recording.load(std::memory_order_relaxed) || size < BlockWords) return result;
    const int32_t n = ReadWord(words[RingPositionWord]);
    // A write position outside the ring is a garbled read; taking it would read past
    // the ring. Nothing is consumed, so the next good read still gets every entry.
    if (n >= RingEntries || n == ringReadIndex) return result;
    const Word* ring = words + RingFirstWord;
    int64_t c = count.load(std::memory_order_relaxed);
    const int64_t before = c;
    // When the writer has wrapped, the tail of the ring is read and then the head. For example,
    // from 39990 to n = 5 reads entries 39990..39999 and then 0..4, 15 values in all.
    if (ringReadIndex < n) {
        Append(ring, ringReadIndex, n, scale, c);
    } else {
        Append(ring, ringReadIndex, RingEntries, scale, c);
        Append(ring, 0, n, scale, c);
    }
    // Advances even when capacity dropped some entries, so they are not offered again.
    ringReadIndex = n;
    result.Appended = int32_t(c - before);
    // With capacity 10 and reserve 2, the recording ends once c reaches 8.
    if (c >= int64_t(capacity) - CapacityReserve) {
        recording.store(false, std::memory_order_release);
        result.RecordingEnded = true;
    }
    return result;
}

TIntakeResult TDataStore::StorageIntake(std::span<const uint16_t> words, double DistScale) {
    return Intake(words.data(), words.size(), DistScale);
}

TIntakeResult TDataStore::StorageIntake(std::span<const std::atomic<uint16_t>> words,
                                        double DistScale) {
    return Intake(words.data(), words.size(), DistScale);
}
