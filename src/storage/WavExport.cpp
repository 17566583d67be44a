#include <algorithm>
#include <cmath>
#include <vector>

#include "storage/Extremes.h"
#include "storage/MMWaveUtils.h"
#include "storage/StorageFiles.h"

namespace {

constexpr uint32_t WavRate = 10000;
constexpr int SamplesPerBlock = 10000;  // 20000 bytes per WriteBlock

struct TWavScale {
    float Mean = 0;
    float Scale = 0;
    bool Silent = true;
};

// Mean and scale from the values 0 .. n-10 (all but the last nine). The sum is kept
// in double: a float sum over millions of values would drift far from the mean.
TWavScale ComputeScale(const float* values, int64_t n) {
    TWavScale s;
    const int64_t last = n - 10;  // inclusive
    if (last < 0) return s;
    double sum = 0;
    int64_t finite = 0;
    float mn = SearchStartMin, mx = SearchStartMax;
    for (int64_t i = 0; i <= last; ++i) {
        const float v = values[i];
        if (!IsFiniteValue(v)) continue;
        sum += v;
        ++finite;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    if (finite == 0 || !(mx > mn)) return s;  // nothing finite, or a constant record
    s.Mean = float(sum / double(finite));
    s.Scale = float(65535.0 / double(mx - mn));
    s.Silent = false;
    return s;
}

// Truncated toward zero and clamped to ±32767 (never -32768). A non-finite value,
// and anything that is not a number (an overflowing scale), is silence.
int16_t Sample(const TWavScale& s, float v) {
    if (s.Silent || !IsFiniteValue(v)) return 0;
    const double x = double(s.Scale) * (double(v) - double(s.Mean));
    if (std::isnan(x)) return 0;
    if (x >= 32767.0) return 32767;
    if (x <= -32767.0) return -32767;
    return int16_t(x);  // truncates toward zero
}

}  // namespace

TFileStatus ExportWav(const float* values, int64_t n, const QString& fileName,
                      const TFileProgress& progress) {
    const int64_t samples = std::max<int64_t>(n - 1, 0);  // every value but the last
    if (samples > (int64_t(UINT32_MAX) - 36) / 2) return TFileStatus::TooLarge;
    if (progress.SetMax) progress.SetMax(samples);
    TMMWaveFile wave;
    if (wave.CreateFile(fileName, WavRate, 16, 1) != 0) return TFileStatus::CannotOpen;
    const TWavScale scale = ComputeScale(values, n);
    std::vector<uint8_t> block(2 * SamplesPerBlock);
    for (int64_t j = 0; j < samples;) {
        const int count = int(std::min<int64_t>(SamplesPerBlock, samples - j));
        for (int k = 0; k < count; ++k) {
            const uint16_t s = uint16_t(Sample(scale, values[j + k]));
            block[2 * k] = uint8_t(s);
            block[2 * k + 1] = uint8_t(s >> 8);
        }
        const uint32_t bytes = uint32_t(2 * count);
        if (wave.WriteBlock(block.data(), bytes) != bytes) {
            wave.CloseFile();
            return TFileStatus::WriteError;
        }
        j += count;
        if (progress.SetPosition) progress.SetPosition(j);
    }
    return wave.CloseFile() == 0 ? TFileStatus::Ok : TFileStatus::WriteError;
}
