#pragma once
// A stand-in for the sensor's measurement ring as the polling thread sees it after
// each block read: samples are written in order into ring entry (sample % 40000) of
// the 40100 words, with the write position in word 9. Sample s has the counts
// Counts(s), so every recorded value can be predicted.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/DataStore.h"

class TFakeRing {
public:
    TFakeRing() : words(TDataStore::BlockWords, 0) {}

    static uint16_t Counts(int64_t sample) {
        return uint16_t((uint64_t(sample) * 2654435761u) >> 11);
    }
    static float Expected(int64_t sample, double scale) {
        return float(double(Counts(sample)) * scale);
    }

    // The sensor measures `n` more samples.
    void Produce(int64_t n) {
        for (int64_t i = 0; i < n; ++i) {
            words[TDataStore::RingFirstWord + std::size_t(written % TDataStore::RingEntries)] =
                Counts(written);
            ++written;
        }
        words[TDataStore::RingPositionWord] = uint16_t(written % TDataStore::RingEntries);
    }

    std::vector<uint16_t> words;
    int64_t written = 0;
};

// The process's address space in bytes (VmSize), -1 when it cannot be read.
inline int64_t VmSizeBytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    int64_t kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmSize:", 7) == 0) kb = std::atoll(line + 7);
    std::fclose(f);
    return kb * 1024;
}
