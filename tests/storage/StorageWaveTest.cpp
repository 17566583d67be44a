// TMMWaveFile and the WAV export: header fields, sample values, result codes.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "storage/MMWaveUtils.h"
#include "storage/StorageFiles.h"

namespace {

// EXPECT rather than ASSERT: a file that will not open yields an empty array, and the comparison
// that follows reports the mismatch.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Builds the 44-byte little-endian PCM header for 16-bit mono at 10000 samples per second. The
// RIFF size is dataSize + 36, the 44 header bytes less the 8 of the RIFF tag and its size field.
QByteArray Header(uint32_t dataSize) {
    QByteArray h("RIFF");
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) h.append(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        h.append(char(v));
        h.append(char(v >> 8));
    };
    u32(dataSize + 36);
    h.append("WAVEfmt ");
    u32(16);
    u16(1);      // PCM
    u16(1);      // mono
    u32(10000);  // samples per second
    u32(20000);  // bytes per second
    u16(2);      // block alignment
    u16(16);     // bits per sample
    h.append("data");
    u32(dataSize);
    return h;
}

// Decodes the little-endian 16-bit samples after the 44-byte header, and an odd trailing byte is
// dropped by the division. The file must be at least 44 bytes.
std::vector<int16_t> Samples(const QByteArray& file) {
    std::vector<int16_t> s(std::size_t(file.size() - 44) / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(uint8_t(file[qsizetype(44 + 2 * i)]) |
                       (uint8_t(file[qsizetype(45 + 2 * i)]) << 8));
    return s;
}

TEST(StorageWav, ExportFixtureByteForByte) {
    // Mean and range come from the first n - 9 = 2 values: mean 1, scale 65535 / 2.
    const std::vector<float> values = {0, 2, 1.5f, 1, 0.5f, 100, -100, 1.25f, 0.75f, 2, 7};
    QTemporaryDir dir;
    const QString path = dir.filePath("f.wav");
    // Eleven values give ten samples, the 20 data bytes below.
    ASSERT_EQ(ExportWav(values.data(), 11, path), TFileStatus::Ok);
    const QByteArray expected = Header(20) + QByteArray(
                                                 "\x01\x80\xFF\x7F\xFF\x3F\x00\x00\x01\xC0"
                                                 "\xFF\x7F\x01\x80\xFF\x1F\x01\xE0\xFF\x7F",
                                                 20);
    // Comparing hex strings prints a readable byte dump on a mismatch.
    EXPECT_EQ(ReadBytes(path).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

// The sample count is always one less than the value count (20001 values give 20000 samples) and
// none for an empty store. Silent cases must be all zeros, and the large case must not be.
TEST(StorageWav, SampleCountsAndSilentCases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.wav");
    struct Case {
        const char* name;
        std::vector<float> values;
        std::size_t samples;
        bool silent;
    };
    std::vector<float> big(20001);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = float(i % 50);
    std::vector<float> flat(30, 4.0f);
    flat[25] = 100;  // among the last nine, which take no part in the scale
    const Case cases[] = {
        {"20001 values: 20000 samples", big, 20000, false},
        {"empty store: header only", {}, 0, true},
        {"one value: no sample", {3}, 0, true},
        {"fewer than ten values: n - 1 zero samples", {1, 5, 2, 8, 3}, 4, true},
        {"ten values: a one-value range is constant", {1, 5, 2, 8, 3, 1, 5, 2, 8, 3}, 9, true},
        {"first n - 9 values equal: all zero", flat, 29, true},
        {"non-finite values only",
         {NAN, INFINITY, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN},
         10,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes to the same path, so the size check also catches bytes left from a
        // longer earlier file.
        ASSERT_EQ(ExportWav(c.values.data(), int64_t(c.values.size()), path), TFileStatus::Ok);
        const QByteArray file = ReadBytes(path);
        ASSERT_EQ(file.size(), qsizetype(44 + 2 * c.samples));
        EXPECT_EQ(file.left(44), Header(uint32_t(2 * c.samples)));
        const std::vector<int16_t> s = Samples(file);
        if (c.silent)
            EXPECT_EQ(s, std::vector<int16_t>(c.samples, 0));
        else
            EXPECT_NE(s, std::vector<int16_t>(c.samples, 0));
    }
}

// With range 0..2 and mean 1, 0 maps to -32767 and 2 to 32767. ±1e30 clamp to ±32767, NaN and the
// infinities give 0, and twelve values yield eleven samples.
TEST(StorageWav, ClampsAndIgnoresNonFiniteValues) {
    QTemporaryDir dir;
    const QString path = dir.filePath("c.wav");
    // Range 0..2 over the first n - 9 values (one NaN among them is left out).
    std::vector<float> v = {0, NAN, 2, 1e30f, -1e30f, INFINITY, -INFINITY, NAN, 1, 1, 1, 1};
    ASSERT_EQ(ExportWav(v.data(), int64_t(v.size()), path), TFileStatus::Ok);
    EXPECT_EQ(Samples(ReadBytes(path)),
              (std::vector<int16_t>{-32767, 0, 32767, 32767, -32767, 0, 0, 0, 0, 0, 0}));
}

// CloseFile and CreateFile return 0 on success, 1 when already open and 2 when nothing is open or
// the path cannot be created. WriteBlock returns the bytes written, 0 when nothing is open or the
// length is zero.
TEST(StorageWav, WriterResultCodesAndPlaceholderHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.wav");
    TMMWaveFile wave;
    EXPECT_EQ(wave.CloseFile(), 2) << "nothing open";
    EXPECT_EQ(wave.WriteBlock("ab", 2), 0u);
    EXPECT_EQ(wave.CreateFile(dir.filePath("no/dir/x.wav"), 10000, 16, 1), 2);
    ASSERT_EQ(wave.CreateFile(path, 10000, 16, 1), 0);
    EXPECT_EQ(wave.CreateFile(path, 10000, 16, 1), 1) << "already open";
    EXPECT_EQ(wave.WriteBlock("abcd", 0), 0u);
    EXPECT_EQ(wave.WriteBlock("abcd", 4), 4u);
    // DataSize counts only the sample bytes written, not the header.
    EXPECT_EQ(wave.DataSize(), 4u);

    // On disk while writing: the four tags, zeros elsewhere.
    QByteArray placeholder(44, '\0');
    std::memcpy(placeholder.data(), "RIFF", 4);
    std::memcpy(placeholder.data() + 8, "WAVEfmt ", 8);
    std::memcpy(placeholder.data() + 36, "data", 4);
    EXPECT_EQ(ReadBytes(path), placeholder + "abcd");

    EXPECT_EQ(wave.CloseFile(), 0);
    // Closing fills in the header with the final data size.
    EXPECT_EQ(ReadBytes(path), Header(4) + "abcd");
    EXPECT_EQ(wave.CloseFile(), 2);
    // On Linux every write to /dev/full fails for lack of space, which gives code 3.
    if (QFileInfo::exists("/dev/full")) {
        EXPECT_EQ(wave.CreateFile("/dev/full", 10000, 16, 1), 3);
    }
    // A failed create leaves the writer closed.
    EXPECT_FALSE(wave.Opened());
}

// The inner scope ends without CloseFile, so the destructor must write the final header.
TEST(StorageWav, DestroyPatchesTheHeader) {
    QTemporaryDir dir;
    const QString path = dir.filePath("d.wav");
    {
        TMMWaveFile wave;
        ASSERT_EQ(wave.CreateFile(path, 10000, 16, 1), 0);
        wave.WriteBlock("\x01\x00\x02\x00", 4);
    }
    EXPECT_EQ(ReadBytes(path), Header(4) + QByteArray("\x01\x00\x02\x00", 4));
}

}  // namespace
