// The data store: intake from the sensor's ring, the capacity rule, Stop / Clear,
// the exclusion between the intake and whatever resizes D, and running out of memory.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "storage/DataStore.h"
#include "storage/Decimation.h"
#include "StorageTestSupport.h"

namespace {

// The same scale goes to every intake and to TFakeRing::Expected, so recorded and predicted values
// must agree bit for bit.
constexpr double Scale = 250.0 / 32768.0;

// Checks D[0 .. count-1] against the ring's function of the sample number.
::testing::AssertionResult HoldsSamples(const TDataStore& store, int64_t count,
                                        int64_t firstSample = 0) {
    if (store.StoreCount() != count)
        return ::testing::AssertionFailure()
               << "StoreCount " << store.StoreCount() << ", expected " << count;
    // The sample number is firstSample + i, and each value is compared bytewise, so NaN or
    // rounding differences cannot pass.
    for (int64_t i = 0; i < count; ++i) {
        const float want = TFakeRing::Expected(firstSample + i, Scale);
        if (std::memcmp(&store.D()[i], &want, 4) != 0)
            return ::testing::AssertionFailure()
                   << "D[" << i << "] = " << store.D()[i] << ", expected " << want;
    }
    return ::testing::AssertionSuccess();
}

TEST(StorageIntake, AppendsRingEntriesInRingOrder) {
    struct Case {
        const char* name;
        int64_t before;  // samples taken by a first intake
        int64_t fresh;   // samples measured before the second intake
        int32_t appended;
    };
    // The ring has 40000 entries, and the intake sees only the old and new write positions.
    // Exactly 40000 new samples bring the position back to where it was, so nothing is taken.
    // 39999 is the largest gap it can count.
    const Case cases[] = {
        {"plain run", 100, 250, 250},
        {"wraps: 39990..39999 then 0..4", 39990, 15, 15},
        {"ends exactly at the ring's end", 39000, 1000, 1000},
        {"equal positions: nothing new", 5000, 0, 0},
        {"a whole turn of the ring looks like none", 5000, 40000, 0},
        {"the largest gap the ring can tell", 5000, 39999, 39999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataStore store(1'000'000);
        ASSERT_TRUE(store.StartRecording());
        TFakeRing ring;
        ring.Produce(c.before);
        // The first intake reads from position 0 up to the write position, so it appends
        // everything produced so far.
        EXPECT_EQ(store.StorageIntake(ring.words, Scale).Appended, c.before);
        ring.Produce(c.fresh);
        const TIntakeResult r = store.StorageIntake(ring.words, Scale);
        EXPECT_EQ(r.Appended, c.appended);
        EXPECT_FALSE(r.RecordingEnded);
        // After each intake the read index has caught up with the ring's write position.
        EXPECT_EQ(store.RingReadIndex(), int32_t(ring.written % TDataStore::RingEntries));
        EXPECT_TRUE(HoldsSamples(store, c.before + c.appended));
    }
}

TEST(StorageIntake, ManyWrapsLoseAndDuplicateNothing) {
    TDataStore store(2'000'000);
    ASSERT_TRUE(store.StartRecording());
    TFakeRing ring;
    std::mt19937 rng(7);
    // Gaps stay below one full turn, so every batch must be taken exactly once.
    std::uniform_int_distribution<int> gap(0, 39999);
    int turns = 0;
    // 1000000 samples over 40000 entries is 25 turns. An average gap near 20000 means roughly 50
    // intakes, hence the check for more than 40.
    while (ring.written < 1'000'000) {  // 25 turns of the ring
        ring.Produce(std::min<int64_t>(gap(rng), 1'000'000 - ring.written));
        store.StorageIntake(ring.words, Scale);
        ++turns;
    }
    EXPECT_GT(turns, 40);
    // Stop returns the count and shrinks the allocation to it.
    EXPECT_EQ(store.Stop(), 1'000'000);
    EXPECT_EQ(store.AllocatedValues(), 1'000'000u);
    EXPECT_TRUE(HoldsSamples(store, 1'000'000));
}

TEST(StorageIntake, IgnoresWhatItCannotUse) {
    TDataStore store(100'000);
    TFakeRing ring;
    ring.Produce(10);
    // Before StartRecording the ring is ignored entirely.
    EXPECT_EQ(store.StorageIntake(ring.words, Scale).Appended, 0) << "not recording";
    EXPECT_EQ(store.StoreCount(), 0);

    ASSERT_TRUE(store.StartRecording());
    ring = TFakeRing();
    ring.Produce(10);
    // One word short of BlockWords, so the block is refused.
    EXPECT_EQ(store.StorageIntake(std::span(ring.words).first(40099), Scale).Appended, 0)
        << "short block";
    // A garbled write position is refused and consumes nothing.
    ring.words[TDataStore::RingPositionWord] = 40000;
    EXPECT_EQ(store.StorageIntake(ring.words, Scale).Appended, 0);
    ring.words[TDataStore::RingPositionWord] = 65535;
    EXPECT_EQ(store.StorageIntake(ring.words, Scale).Appended, 0);
    EXPECT_EQ(store.RingReadIndex(), 0);
    ring.Produce(5);
    // The refused calls left the read index at 0, so the next valid intake takes all 10 + 5 = 15
    // samples.
    EXPECT_EQ(store.StorageIntake(ring.words, Scale).Appended, 15);
    EXPECT_TRUE(HoldsSamples(store, 15));
}

TEST(StorageIntake, ReadsAtomicRegisterImage) {
    TDataStore store(100'000);
    ASSERT_TRUE(store.StartRecording());
    TFakeRing ring;
    ring.Produce(1234);
    // The intake also accepts a span of atomic words and reads the same values from it.
    std::vector<std::atomic<uint16_t>> image(TDataStore::BlockWords);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = ring.words[i];
    EXPECT_EQ(store.StorageIntake(std::span<const std::atomic<uint16_t>>(image), Scale).Appended,
              1234);
    EXPECT_TRUE(HoldsSamples(store, 1234));
}

TEST(StorageIntake, RoundsCountsTimesScaleInDoubleToFloat) {
    TDataStore store(1000);
    ASSERT_TRUE(store.StartRecording());
    std::vector<uint16_t> words(TDataStore::BlockWords, 0);
    // Word 9 is the write position, here 2, so entries 0 and 1 (words 100 and 101) are taken.
    words[100] = 65535;
    words[101] = 3;
    words[9] = 2;
    const double scale = 0.1;  // 65535 × 0.1 in float maths would round differently
    store.StorageIntake(words, scale);
    // Each count is multiplied by the scale in double, then rounded once to float.
    EXPECT_EQ(store.D()[0], float(65535 * 0.1));
    EXPECT_EQ(store.D()[1], float(3 * 0.1));
}

// With a small capacity: the store fills, the surplus is dropped, and the recording
// ends once fewer than two places are left.
TEST(StorageIntake, CapacityRuleEndsTheRecording) {
    struct Case {
        int64_t before, fresh;
        int32_t count;
        bool ended;
    };
    // The store holds 100 values. 90 + 20 keeps only the first 100 and ends. 97 leaves three free
    // places and goes on, while 98 leaves two and ends. 0 + 99 ends with one place left.
    const Case cases[] = {
        {90, 20, 100, true},                     // entries up to the capacity are kept
        {90, 7, 97, false},  {90, 8, 98, true},  // two free places left: ends
        {90, 10, 100, true}, {0, 99, 99, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.fresh);
        TDataStore store(100);
        ASSERT_TRUE(store.StartRecording());
        TFakeRing ring;
        ring.Produce(c.before);
        store.StorageIntake(ring.words, Scale);
        ring.Produce(c.fresh);
        const TIntakeResult r = store.StorageIntake(ring.words, Scale);
        EXPECT_EQ(r.RecordingEnded, c.ended);
        EXPECT_EQ(store.IsRecording(), !c.ended);
        EXPECT_TRUE(HoldsSamples(store, c.count));
        ring.Produce(1);
        const TIntakeResult next = store.StorageIntake(ring.words, Scale);
        // After the end nothing more is taken, and RecordingEnded is reported by that one intake
        // only.
        EXPECT_EQ(next.Appended, c.ended ? 0 : 1) << "an ended recording takes nothing more";
        if (c.ended) {
            EXPECT_FALSE(next.RecordingEnded);
        }
        EXPECT_EQ(store.Stop(), store.StoreCount());
        EXPECT_EQ(store.AllocatedValues(), std::size_t(store.StoreCount()));
    }
}

TEST(StorageStore, RecordStopClearLifecycle) {
    TDataStore store(50'000);
    // No memory is held before the first recording.
    EXPECT_EQ(store.D(), nullptr);
    ASSERT_TRUE(store.StartRecording());
    EXPECT_EQ(store.AllocatedValues(), 50'000u) << "full capacity at Record";
    TFakeRing ring;
    ring.Produce(3000);
    store.StorageIntake(ring.words, Scale);
    const float* before = store.D();
    EXPECT_EQ(store.Stop(), 3000);
    EXPECT_FALSE(store.IsRecording());
    // Stop shrinks the buffer without moving it, so the pointer stays the same.
    EXPECT_EQ(store.D(), before) << "shrunk in place";
    EXPECT_EQ(store.AllocatedValues(), 3000u);
    EXPECT_TRUE(HoldsSamples(store, 3000));
    ring.Produce(10);
    EXPECT_EQ(store.StorageIntake(ring.words, Scale).Appended, 0) << "stopped";
    EXPECT_EQ(store.Stop(), 3000) << "Stop when idle changes nothing";

    // A new recording starts empty, from ring position 0.
    ASSERT_TRUE(store.StartRecording());
    EXPECT_EQ(store.StoreCount(), 0);
    EXPECT_EQ(store.RingReadIndex(), 0);

    // Clear ends the recording, frees the buffer and leaves an empty view.
    store.ClearDataStore();
    EXPECT_FALSE(store.IsRecording());
    EXPECT_EQ(store.StoreCount(), 0);
    EXPECT_EQ(store.AllocatedValues(), 0u);
    EXPECT_EQ(store.D(), nullptr);
    EXPECT_EQ(store.View().Length, 0);
}

TEST(StorageStore, LoadFailureLeavesTheStoreEmpty) {
    TDataStore store(1000);
    ASSERT_TRUE(store.StartRecording());
    TFakeRing ring;
    ring.Produce(500);
    store.StorageIntake(ring.words, Scale);
    // The filler gives up halfway, as a read error in the middle of a file does.
    const TLoadStatus s = store.Load(400, [](TStoreFiller& f) {
        for (int i = 0; i < 200; ++i) f.Data()[i] = float(i);
        f.Filled(200);
        return false;
    });
    EXPECT_EQ(s, TLoadStatus::Failed);
    // Load ends the recording whatever its outcome.
    EXPECT_FALSE(store.IsRecording()) << "Open ends a recording";
    EXPECT_EQ(store.StoreCount(), 0);
    EXPECT_EQ(store.AllocatedValues(), 0u);
    // A negative count fails, and an exception from the filler is caught and reported as Failed,
    // not passed on.
    EXPECT_EQ(store.Load(-1, [](TStoreFiller&) { return true; }), TLoadStatus::Failed);
    EXPECT_EQ(store.Load(10, [](TStoreFiller&) -> bool { throw std::runtime_error("x"); }),
              TLoadStatus::Failed);
    EXPECT_EQ(store.StoreCount(), 0);
}

// The intake hammers the store from its own thread while the GUI side reads
// snapshots and finally stops it; run under ThreadSanitizer this is the race check.
TEST(StorageStore, IntakeThreadAgainstReadersAndStop) {
    TDataStore store(3'000'000);
    ASSERT_TRUE(store.StartRecording());
    std::atomic<bool> quit{false};
    std::thread polling([&] {
        TFakeRing ring;
        std::mt19937 rng(3);
        // At most 20000 samples per round stays below one turn of the ring, so the expected values
        // stay predictable.
        std::uniform_int_distribution<int> gap(1, 20000);
        while (!quit.load()) {
            ring.Produce(gap(rng));
            store.StorageIntake(ring.words, Scale);
            std::this_thread::sleep_for(std::chrono::microseconds(100));  // a block read
        }
    });
    std::vector<TChartPoint> fast, plain;
    int checks = 0;
    // The loop runs until at least 1000000 samples are stored and ten snapshots have been checked.
    while (store.StoreCount() < 1'000'000 || checks < 10) {
        const TStoreView view = store.View();
        // Snapshots with fewer than 3 values are skipped, and the loop condition is simply tested
        // again.
        if (view.Length < 3) continue;
        // The fast and plain decimations of the same snapshot must agree point by point.
        FillDecimated(fast, view, 0, view.Length);
        FillDecimatedPlain(plain, view.Values, view.Length, 0, view.Length);
        ASSERT_EQ(fast.size(), plain.size());
        for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_EQ(fast[i].X, plain[i].X);
            ASSERT_EQ(fast[i].Y, plain[i].Y);
        }
        const float last = view.Values[view.Length - 1];
        // The snapshot's last value must already be written, so a view never exposes a slot beyond
        // the data.
        ASSERT_EQ(last, TFakeRing::Expected(view.Length - 1, Scale));
        ++checks;
    }
    const int32_t stopped = store.Stop();  // waits for an intake in progress
    // The pause gives the polling thread time to run further intakes, which must all be refused.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(store.StoreCount(), stopped) << "no intake after Stop";
    quit = true;
    polling.join();
    EXPECT_TRUE(HoldsSamples(store, stopped));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SONDREL_SANITIZED 1
#endif

// Record in a child process whose address space cannot hold a full store: the
// failure is reported, nothing throws or crashes, the store stays usable.
TEST(StorageStoreDeathTest, FullCapacityRefusedUnderAddressSpaceLimit) {
#ifdef SONDREL_SANITIZED
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
    // The threadsafe style re-runs the test binary for the child instead of forking the current
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child caps its address space at its current size plus 256 MiB, so the full store cannot
    // be allocated. It exits with 3 if the limit cannot be set, 4 if the refused store is not idle
    // and empty, and 5 if a small store then fails to record. "refused" on stderr is what the
    // death test matches.
    EXPECT_EXIT(
        {
            const int64_t vm = VmSizeBytes();
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = rlim_t(vm + (int64_t(256) << 20));
            if (vm <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
            TDataStore store;  // the real StoreCapacity: 630,720,000 bytes
            const bool started = store.StartRecording();
            if (started || store.IsRecording() || store.StoreCount() != 0 || store.D())
                std::_Exit(4);
            std::fputs("refused", stderr);
            TDataStore small(1000);
            if (!small.StartRecording()) std::_Exit(5);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "refused");
#endif
}

}  // namespace
