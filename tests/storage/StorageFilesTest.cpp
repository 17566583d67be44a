// The storage files byte for byte, their failures, and the dialogs' name rules.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "storage/DataStore.h"
#include "storage/StorageFiles.h"

namespace {

// Fixture that gives each test its own QTemporaryDir. Every file written through Path() lands
// there and is removed with the fixture, so tests cannot see each other's files.
class StorageFiles : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A failed open is recorded as a non-fatal failure and returns an empty array. The byte
    // comparison that follows then fails as well, and the message names the path.
    static QByteArray ReadBytes(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // ASSERT inside a void helper returns only from the helper, not from the test. A failed write
    // therefore shows up as a failure, and the test goes on with whatever the file holds.
    static void WriteBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The StoreCount check keeps the range from being built on D() when the store is empty, where
    // D() can be null.
    static std::vector<float> Values(const TDataStore& store) {
        if (store.StoreCount() == 0) return {};
        return std::vector<float>(store.D(), store.D() + store.StoreCount());
    }
    // A store that holds something, so a failed open visibly empties it.
    static void Fill(TDataStore& store, std::vector<float> values) {
        // Load is told the count up front and offers room for that many floats. The filler copies
        // 4 bytes per value into it, and returning true reports success.
        store.Load(int64_t(values.size()), [&](TStoreFiller& f) {
            std::memcpy(f.Data(), values.data(), 4 * values.size());
            return true;
        });
    }

    QTemporaryDir dir;
};

// These values exercise the five-decimal comma format. 123456.789f is stored as the nearest float,
// so it prints as 123456,78906. 0.015625 and 0.046875 are exact halves at the fifth decimal and
// print as 0,01562 and 0,04688. -0.0 and ±1e-6 all print as 0,00000, with no minus sign.
const std::vector<float> TextValues = {12.3f,  -0.5f,       0.0f,      -0.0f,     1e-6f,
                                       -1e-6f, 123456.789f, 0.015625f, 0.046875f, -12.3f};

TEST_F(StorageFiles, TextAndCsvBytes) {
    const QString txt = Path("v.txt"), csv = Path("v.csv");
    // Txt writes one value per line with CRLF line ends.
    ASSERT_EQ(SaveDataStore(TextValues.data(), 10, txt, TStorageFormat::Txt), TFileStatus::Ok);
    EXPECT_EQ(ReadBytes(txt),
              QByteArray("12,30000\r\n-0,50000\r\n0,00000\r\n0,00000\r\n0,00000\r\n0,00000\r\n"
                         "123456,78906\r\n0,01562\r\n0,04688\r\n-12,30000\r\n"));
    // Only the first 3 values are written: each line is the zero-based index, ';', the value and a
    // trailing ';'.
    ASSERT_EQ(SaveDataStore(TextValues.data(), 3, csv, TStorageFormat::Csv), TFileStatus::Ok);
    EXPECT_EQ(ReadBytes(csv), QByteArray("0;12,30000;\r\n1;-0,50000;\r\n2;0,00000;\r\n"));

    // Every format writes to the same path, so each pass overwrites the last. A null pointer with
    // count 0 must still succeed and truncate the file to nothing.
    for (TStorageFormat f : {TStorageFormat::Bin, TStorageFormat::Txt, TStorageFormat::Csv}) {
        ASSERT_EQ(SaveDataStore(nullptr, 0, txt, f), TFileStatus::Ok);
        EXPECT_EQ(QFileInfo(txt).size(), 0) << "an empty store saves an empty file";
    }
}

TEST_F(StorageFiles, TextProgressEndsAtTheLastLine) {
    std::vector<float> values(300'000, 1.5f);
    int64_t max = -1, last = -1;
    int calls = 0;
    // The first callback receives the maximum and the second each position, and positions must
    // strictly increase.
    TFileProgress progress{[&](int64_t m) { max = m; },
                           [&](int64_t p) {
                               EXPECT_GT(p, last);
                               last = p;
                               ++calls;
                           }};
    ASSERT_EQ(SaveDataStore(values.data(), 300'000, Path("p.csv"), TStorageFormat::Csv, progress),
              TFileStatus::Ok);
    // For text the maximum is the line count, 300000, and the last position is the index of the
    // last line, 299999. The binary open below instead ends with a position equal to the count.
    EXPECT_EQ(max, 300'000);
    EXPECT_EQ(last, 299'999);
    // More than one position call shows that progress is reported in steps during the write, not
    // once at the end.
    EXPECT_GT(calls, 1);
}

TEST_F(StorageFiles, BinRoundTripKeepsEveryBit) {
    std::vector<float> values(1'000'003);
    std::mt19937 rng(11);
    // Random bit patterns include NaNs with payloads, infinities and denormals. That is why the
    // comparisons below use memcmp and not ==.
    for (float& v : values) {
        const uint32_t bits = rng();
        std::memcpy(&v, &bits, 4);
    }
    // A known first value pins the byte order of the file: 1.0f must start the file as the four
    // bytes checked below.
    values[0] = 1.0f;
    const QString path = Path("r.bin");
    ASSERT_EQ(SaveDataStore(values.data(), int64_t(values.size()), path, TStorageFormat::Bin),
              TFileStatus::Ok);
    const QByteArray bytes = ReadBytes(path);
    // The file has no header: its size is exactly 4 bytes per value.
    ASSERT_EQ(bytes.size(), qsizetype(4 * values.size()));
    EXPECT_EQ(bytes.left(4), QByteArray("\x00\x00\x80\x3F", 4)) << "little-endian float";

    TDataStore store;
    int64_t max = -1, position = -1;
    ASSERT_EQ(OpenDataStore(store, path, TStorageFormat::Bin,
                            {[&](int64_t m) { max = m; }, [&](int64_t p) { position = p; }}),
              TFileStatus::Ok);
    EXPECT_EQ(max, int64_t(values.size()));
    // Unlike the text export, the binary open's last reported position equals the value count.
    EXPECT_EQ(position, int64_t(values.size()));
    ASSERT_EQ(store.StoreCount(), int32_t(values.size()));
    EXPECT_EQ(std::memcmp(store.D(), values.data(), 4 * values.size()), 0);
    // Saved again it is the same file.
    ASSERT_EQ(SaveDataStore(store.D(), store.StoreCount(), Path("r2.bin"), TStorageFormat::Bin),
              TFileStatus::Ok);
    // Re-saving what was loaded must reproduce the original file byte for byte.
    EXPECT_EQ(ReadBytes(Path("r2.bin")), bytes);
}

TEST_F(StorageFiles, BinOddSizesAndReadErrors) {
    TDataStore store;
    // 10 bytes: two values, the 2 bytes left over are ignored.
    WriteBytes(Path("ten.bin"), QByteArray("\x00\x00\x80\x3F\x00\x00\x00\xC0\x01\x02", 10));
    ASSERT_EQ(OpenDataStore(store, Path("ten.bin"), TStorageFormat::Bin), TFileStatus::Ok);
    EXPECT_EQ(Values(store), (std::vector<float>{1.0f, -2.0f}));

    // The store is filled first so that each failed open can be seen to empty it.
    Fill(store, {1, 2, 3});
    EXPECT_EQ(OpenDataStore(store, Path("missing.bin"), TStorageFormat::Bin),
              TFileStatus::CannotOpen);
    EXPECT_EQ(store.StoreCount(), 0) << "a file that cannot be opened leaves the store empty";

    // A directory opens but every read fails.
    Fill(store, {1, 2, 3});
    EXPECT_EQ(OpenDataStore(store, dir.path(), TStorageFormat::Bin), TFileStatus::ReadError);
    EXPECT_EQ(store.StoreCount(), 0);
    // The failure releases the memory as well: the capacity drops to zero, not just the count.
    EXPECT_EQ(store.AllocatedValues(), 0u);

    // A file that ends before the size it reports: the read stops in the middle.
    const QString shortFile = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
    // QFileInfo reports size 0 for a missing file, so the check is skipped on systems without this
    // file.
    if (QFileInfo(shortFile).size() > 400) {
        Fill(store, {1, 2, 3});
        EXPECT_EQ(OpenDataStore(store, shortFile, TStorageFormat::Bin), TFileStatus::ReadError);
        EXPECT_EQ(store.StoreCount(), 0);
    }
}

TEST_F(StorageFiles, TextOpenLoadsWhatTheExportWrote) {
    const QString txt = Path("t.txt");
    // Export, import and export again must give identical bytes, so the reader accepts everything
    // the writer produces.
    ASSERT_EQ(SaveDataStore(TextValues.data(), 10, txt, TStorageFormat::Txt), TFileStatus::Ok);
    TDataStore store;
    ASSERT_EQ(OpenDataStore(store, txt, TStorageFormat::Txt), TFileStatus::Ok);
    ASSERT_EQ(store.StoreCount(), 10);
    ASSERT_EQ(SaveDataStore(store.D(), 10, Path("t2.txt"), TStorageFormat::Txt), TFileStatus::Ok);
    EXPECT_EQ(ReadBytes(Path("t2.txt")), ReadBytes(txt));

    struct Case {
        const char* text;
        std::vector<float> values;
    };
    // The reader accepts an empty file (giving an empty store), LF line ends, a final line without
    // an end, and upper-case NAN and INF. The lower-case "nan" below is refused.
    const Case good[] = {
        {"", {}},
        {"1,5\n-2\n3,25", {1.5f, -2.0f, 3.25f}},  // LF only, last line without one
        {"7\r\n", {7.0f}},
        {"NAN\r\nINF\r\n-INF\r\n", {NAN, INFINITY, -INFINITY}},
        // The largest floats as the export writes them are still in range.
        {"340282346638528859811704183484516925440,00000\r\n"
         "-340282346638528859811704183484516925440,00000\r\n",
         {FLT_MAX, -FLT_MAX}},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        WriteBytes(txt, QByteArray(c.text));
        ASSERT_EQ(OpenDataStore(store, txt, TStorageFormat::Txt), TFileStatus::Ok);
        const std::vector<float> got = Values(store);
        ASSERT_EQ(got.size(), c.values.size());
        if (!got.empty()) {
            // memcmp also requires the loaded NaN to have the same bit pattern as the NAN macro.
            EXPECT_EQ(std::memcmp(got.data(), c.values.data(), 4 * got.size()), 0);
        }
    }
}

TEST_F(StorageFiles, TextOpenRefusesALineThatDoesNotConvert) {
    // The reader refuses a period as separator, surrounding spaces, an empty line between values,
    // a sign '+', an exponent and a missing integer or fraction part. 1 followed by 39 zeros is
    // 1e39, above FLT_MAX of about 3.4e38, so it must be refused and not turned into an infinity.
    const std::string bad[] = {
        "1.5", " 1,5", "1,5 ", "", "abc", "1,", ",5", "+1", "1e5", "--1", "nan",
        // Beyond the float range: no value of the store, not a silent infinity.
        "1" + std::string(39, '0'), "-1" + std::string(39, '0'), "-1" + std::string(400, '0'),
        "340282366920938463463374607431768211456,00000",  // 2^128
    };
    TDataStore store;
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        Fill(store, {1, 2, 3});
        WriteBytes(Path("b.txt"),
                   QByteArray("1,0\r\n2,0\r\n") + QByteArray::fromStdString(line) + "\r\n3,0\r\n");
        EXPECT_EQ(OpenDataStore(store, Path("b.txt"), TStorageFormat::Txt), TFileStatus::BadText);
        EXPECT_EQ(store.StoreCount(), 0);
        EXPECT_EQ(store.AllocatedValues(), 0u);
    }
    // A single 100000-digit line with no line end must be refused.
    WriteBytes(Path("long.txt"), QByteArray(100000, '1'));
    EXPECT_EQ(OpenDataStore(store, Path("long.txt"), TStorageFormat::Txt), TFileStatus::BadText);
}

// Lines of zeros (values 0, 64 bytes or so each) filling exactly `bytes` bytes.
QByteArray ZeroLines(int64_t bytes, int64_t& lines) {
    // Bytes equal to 1 cannot be filled, because the shortest line, "0\n", takes 2.
    EXPECT_NE(bytes, 1) << "no line fits in one byte";
    QByteArray out;
    lines = 0;
    while (bytes > 0) {
        // The last one or two lines take up the rest, none shorter than "0\n".
        const int64_t width = bytes >= 130 ? 64 : bytes > 65 ? bytes / 2 : bytes;
        // Each line is width-1 zeros and a newline, so every line reads as the value 0.
        out += QByteArray(qsizetype(width - 1), '0') + '\n';
        bytes -= width;
        ++lines;
    }
    return out;
}

// A line is judged by its own length, wherever the reader's chunks happen to cut it.
TEST_F(StorageFiles, TextLineLimitHoldsWhereverTheLineLies) {
    // TextChunkBytes is the reader's chunk size. Lines are placed relative to the first chunk
    // boundary.
    constexpr int64_t boundary = int64_t(TextChunkBytes);
    struct Place {
        const char* name;
        int64_t base, shift;
        bool minusLength;  // start = base + shift - (minusLength ? line length : 0)
    };
    // The line's text spans start to start+length-1, followed by CR and LF. With shift -2 and
    // minusLength, the CR falls at boundary-2 and the LF at boundary-1, so the whole line ends
    // chunk one. With shift -1, the CR is chunk one's last byte and the LF opens chunk two.
    const Place places[] = {
        {"at the start of the file", 0, 0, false},
        {"ending with the first chunk", boundary, -2, true},
        {"its CR ending the first chunk", boundary, -1, true},
        {"4500 characters before the boundary", boundary, -4500, false},
        {"10 characters before the boundary", boundary, -10, false},
        {"starting the second chunk", boundary, 0, false},
        {"inside the second chunk", boundary, 1000, false},
    };
    struct Length {
        int64_t length;
        bool accepted;
    };
    // 5002 characters started 4500 before the boundary crosses it. MaxTextLineLength is the
    // longest accepted line, and one more character must be refused at every position.
    const Length lengths[] = {
        {5002, true}, {int64_t(MaxTextLineLength), true}, {int64_t(MaxTextLineLength) + 1, false}};
    TDataStore store;
    for (const Length& l : lengths) {
        // "1,000…0": a well-formed 1 of exactly the given length.
        const QByteArray line = "1," + QByteArray(qsizetype(l.length - 2), '0') + "\r\n";
        for (const Place& p : places) {
            SCOPED_TRACE(testing::Message() << l.length << " characters, " << p.name);
            const int64_t start = p.base + p.shift - (p.minusLength ? l.length : 0);
            int64_t before = 0, after = 0;
            // ZeroLines(0) is empty, so the "start of file" place has no lines before. The 8192
            // bytes after guarantee more data follows the tested line.
            const QByteArray file = ZeroLines(start, before) + line + ZeroLines(8192, after);
            // The zero lines contain no comma, so the first comma sits one character after the
            // tested line's start. This checks that the line was placed where intended.
            ASSERT_EQ(qsizetype(start), file.indexOf(',') - 1);
            WriteBytes(Path("limit.txt"), file);
            const TFileStatus status = OpenDataStore(store, Path("limit.txt"), TStorageFormat::Txt);
            if (!l.accepted) {
                EXPECT_EQ(status, TFileStatus::BadText);
                EXPECT_EQ(store.StoreCount(), 0);
                continue;
            }
            EXPECT_EQ(status, TFileStatus::Ok);
            // The expected count is the zero lines before, the tested line and the zero lines
            // after.
            EXPECT_EQ(store.StoreCount(), before + 1 + after);
            // Indexing D is guarded so that a wrong count reports failures instead of reading out
            // of range.
            if (store.StoreCount() == before + 1 + after) {
                EXPECT_EQ(store.D()[before], 1.0f);
                EXPECT_EQ(store.D()[before + 1], 0.0f);
            }
        }
    }
}

TEST_F(StorageFiles, WriteFailuresAreReported) {
    const std::vector<float> values(100, 1.0f);
    const QString full = QStringLiteral("/dev/full");
    // /dev/full opens but every write fails for lack of space. It is only used where it exists.
    if (QFileInfo::exists(full)) {
        for (TStorageFormat f : {TStorageFormat::Bin, TStorageFormat::Txt, TStorageFormat::Csv}) {
            EXPECT_EQ(SaveDataStore(values.data(), 100, full, f), TFileStatus::WriteError);
        }
        // The WAV placeholder header already fails: reported as a file not created.
        EXPECT_EQ(SaveDataStore(values.data(), 100, full, TStorageFormat::Wav),
                  TFileStatus::CannotOpen);
    }
    // A path inside a missing directory cannot be created, so all four formats report CannotOpen.
    for (TStorageFormat f :
         {TStorageFormat::Bin, TStorageFormat::Txt, TStorageFormat::Csv, TStorageFormat::Wav}) {
        EXPECT_EQ(SaveDataStore(values.data(), 100, Path("no/such/dir/x"), f),
                  TFileStatus::CannotOpen);
    }
}

TEST(StorageFileDialogs, FilterDecidesFormatAndExtension) {
    struct Case {
        const char* chosen;
        int filter;
        const char* saved;
    };
    // Filters are numbered from 1 (1 bin, 2 txt, 3 csv, 4 wav), and the chosen extension is
    // replaced by the filter's. Only the last suffix goes ("a.tar.gz" becomes "a.tar.wav"), a dot
    // in a directory is not a suffix, and a trailing dot is replaced. Filters 0 and 9 fall back to
    // bin.
    const Case cases[] = {
        {"data.txt", 3, "data.csv"},
        {"/home/u/run", 2, "/home/u/run.txt"},
        {"/home/u.v/run", 1, "/home/u.v/run.bin"},
        {"a.tar.gz", 4, "a.tar.wav"},
        {"data.csv", 1, "data.bin"},
        {"x.", 2, "x.txt"},
        {"data.wav", 0, "data.bin"},
        {"data.bin", 9, "data.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFileNameFor(QString::fromUtf8(c.chosen), c.filter).toStdString(), c.saved);

    EXPECT_EQ(OpenFormatForFilter(2), TStorageFormat::Txt);
    EXPECT_EQ(OpenFormatForFilter(1), TStorageFormat::Bin);

    // Each pair becomes the label followed by "(*.ext)", in the order the dialog shows them.
    const QStringList save = NameFiltersFromPairs(SaveDataStorageFilter);
    EXPECT_EQ(save, (QStringList{"BIN File(.bin) (*.bin)", "Text File(.txt) (*.txt)",
                                 "Excel(.csv) (*.csv)", "Wav File(.wav) (*.wav)"}));
    // FilterIndexOf returns the filter's position from 1, and returns 1 for text that matches no
    // filter.
    EXPECT_EQ(FilterIndexOf(save, QStringLiteral("Excel(.csv) (*.csv)")), 3);
    EXPECT_EQ(FilterIndexOf(save, QStringLiteral("?")), 1);
    EXPECT_EQ(NameFiltersFromPairs(OpenDataStorageFilter).size(), 2);
}

}  // namespace
