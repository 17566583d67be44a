#pragma once
// Shared bits of the storage benchmarks: a wall clock, a full store of sensor-like
// values, and the process's peak memory.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "storage/DataStore.h"

namespace bench {

inline double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best of `runs`: what the code can do, with the noise of a shared machine left out.
inline double BestSeconds(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(f));
    return best;
}

// Distance counts of a slowly wandering surface with noise, scaled as the sensor's
// 250 mm range does: values 0..500 mm with the usual number of digits.
inline uint16_t SensorCounts(int64_t i) {
    const uint64_t h = uint64_t(i) * 0x9E3779B97F4A7C15ull;
    const int64_t base = 20000 + (i / 1000) % 20000;
    return uint16_t(base + int64_t(h >> 58));
}
inline constexpr double SensorScale = 250.0 / 32768.0;

// A store holding `n` such values, as an Open leaves it (summary built).
inline bool FillStore(TDataStore& store, int64_t n) {
    return store.Load(n, [&](TStoreFiller& f) {
        constexpr int64_t chunk = 1 << 20;
        for (int64_t done = 0; done < n;) {
            const int64_t end = std::min(n, done + chunk);
            for (int64_t i = done; i < end; ++i) f.Data()[i] = float(SensorCounts(i) * SensorScale);
            f.Filled(end);
            done = end;
        }
        return true;
    }) == TLoadStatus::Ok;
}

// "VmHWM" or "VmRSS" of /proc/self/status in MB.
inline double StatusMB(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kb = -1;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') kb = std::atof(line + n + 1);
    std::fclose(f);
    return kb / 1024.0;
}

}  // namespace bench
