// A full-capacity recording through StorageIntake, block read after block read of a
// synthetic ring turning 39,999 entries between reads: intake throughput, where the
// capacity rule ends the recording, and the peak memory of the process (VmHWM).

#include <cstdio>
#include <vector>

#include "BenchSupport.h"

namespace {

// The intake alone, on a store of its own that is gone before the full recording:
// the same ring read again and again, each time 39,999 entries further on.
bool IntakeAlone() {
    TDataStore store(40'000'000);
    if (!store.StartRecording()) return false;
    std::vector<uint16_t> ring(TDataStore::BlockWords, 0);
    for (int k = 0; k < TDataStore::RingEntries; ++k)
        ring[TDataStore::RingFirstWord + std::size_t(k)] = bench::SensorCounts(k);
    const int64_t rounds = 1000;
    int32_t position = 0;
    const double t = bench::Seconds([&] {
        for (int64_t r = 0; r < rounds; ++r) {
            position = (position + 39999) % TDataStore::RingEntries;
            ring[TDataStore::RingPositionWord] = uint16_t(position);
            store.StorageIntake(ring, bench::SensorScale);
        }
    });
    std::printf(
        "intake alone: %.1f M values/s (%.1f us per 39,999 entries, first-touch page "
        "faults included)\n",
        rounds * 39999 / t / 1e6, t / rounds * 1e6);
    return true;
}

}  // namespace

int main() {
    if (!IntakeAlone()) return 1;

    TDataStore store;
    if (!store.StartRecording()) {
        std::printf("Record refused: not enough memory\n");
        return 1;
    }
    std::vector<uint16_t> words(TDataStore::BlockWords, 0);
    int64_t written = 0, reads = 0;
    bool ended = false;
    const double t = bench::Seconds([&] {
        while (!ended) {
            for (int k = 0; k < 39999; ++k, ++written)
                words[TDataStore::RingFirstWord + std::size_t(written % TDataStore::RingEntries)] =
                    bench::SensorCounts(written);
            words[TDataStore::RingPositionWord] = uint16_t(written % TDataStore::RingEntries);
            ended = store.StorageIntake(words, bench::SensorScale).RecordingEnded;
            ++reads;
        }
    });
    const int32_t count = store.StoreCount();
    std::printf("recording ended by itself at StoreCount %d after %lld block reads\n", count,
                static_cast<long long>(reads));
    std::printf("ring generation + intake: %.3f s, %.1f M values/s\n", t, count / t / 1e6);

    const double resident = bench::StatusMB("VmRSS");
    store.Stop();
    std::printf("resident: %.1f MiB at full capacity, %.1f MiB after Stop\n", resident,
                bench::StatusMB("VmRSS"));
    std::printf(
        "peak memory (VmHWM): %.1f MiB = %.1f MB (store %.1f MiB + summary %.1f MiB; "
        "goal <= 700 MB)\n",
        bench::StatusMB("VmHWM"), bench::StatusMB("VmHWM") * 1.048576, 4.0 * count / 1048576.0,
        store.SummaryBytes() / 1048576.0);
    return 0;
}
