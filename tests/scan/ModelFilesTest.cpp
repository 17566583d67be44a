// The model files .srs and ASC, the dialogs' rules and the messages of every outcome:
// bytes against fixtures, round trips, damaged files, and saves that cannot succeed.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cmath>
#include <limits>

#include "ModelFileTestSupport.h"
#include "ScanTestSupport.h"
#include "scan/ModelFiles.h"
#include "support/MessageRecorder.h"

namespace {

// The exact message texts the tests expect; the write failure joins its two parts with a carriage
// return.
const QString ReadFailure = QStringLiteral("Ошибка чтения файла");
const QString WriteFailure = QStringLiteral("Ошибка записи файла\rВозможно диск защищен от записи");
const QString NothingToSave = QStringLiteral("Нет данных для сохранения");

// Builds one 12-byte SRS record from three floats, each written as its four bytes lowest first, so
// the bytes are little-endian on any host; for example 1.0f, bit pattern 0x3F800000, gives 00 00
// 80 3F.
QByteArray Record(float x, float y, float z) {
    QByteArray b;
    for (float v : {x, y, z}) {
        const uint32_t u = std::bit_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) b.append(char(u >> (8 * i)));
    }
    return b;
}
// A record with all three values equal to SrsSeparator, the mark that ends a line in the file.
const QByteArray Sep = Record(SrsSeparator, SrsSeparator, SrsSeparator);

// Bit patterns, so that NaN and -0 compare as the file holds them.
std::vector<std::vector<std::array<uint32_t, 3>>> Bits(const PlainLines& lines) {
    std::vector<std::vector<std::array<uint32_t, 3>>> out;
    for (const auto& line : lines) {
        // One inner list per line, so empty lines are kept and the line count is compared too.
        out.emplace_back();
        for (const T3DPoint& p : line)
            out.back().push_back({std::bit_cast<uint32_t>(p[0]), std::bit_cast<uint32_t>(p[1]),
                                  std::bit_cast<uint32_t>(p[2])});
    }
    return out;
}

// Two points, an empty line and one point: the lines the ThreeLines.srs fixture holds.
const PlainLines ThreeLines = {{{0, 0, 1.5f}, {0.25f, 0, -2}}, {}, {{1, 2, 3}}};

TEST(ModelFileDialogs, FiltersFormatsAndForcedExtensions) {
    EXPECT_EQ(OpenModelFilter, QStringLiteral("SRS - File|*.srs|STL - File|*.stl"));
    EXPECT_EQ(SaveModelFilter,
              QStringLiteral("SRS - File|*.srs|STL - File|*.stl|ASC - File ASCII|*.asc"));
    // Open filter indices start at 1; an index past its two entries, such as 3, falls back to SRS.
    EXPECT_EQ(OpenModelFormat(1), TModelFormat::Srs);
    EXPECT_EQ(OpenModelFormat(2), TModelFormat::Stl);
    EXPECT_EQ(OpenModelFormat(3), TModelFormat::Srs);
    // ModelSaveFileName swaps only the text after the last dot of the file name for the format's
    // extension, adding one when there is none; a dot in a folder name is not taken as an
    // extension, and filter indices 0 and 4, outside 1 to 3, give SRS.
    const struct {
        int filter;
        const char* chosen;
        const char* saved;
    } cases[] = {
        {1, "/d/model", "/d/model.srs"},
        {2, "/d/model.srs", "/d/model.stl"},
        {3, "/d/model.stl", "/d/model.asc"},
        {3, "/d/model.v2.txt", "/d/model.v2.asc"},
        {2, "/d.dir/model", "/d.dir/model.stl"},
        {0, "model.asc", "model.srs"},
        {4, "model", "model.srs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(ModelSaveFileName(QString::fromUtf8(c.chosen), SaveModelFormat(c.filter)),
                  QString::fromUtf8(c.saved));
    }
}

// Ok and Stopped carry no text and show nothing; NoMemory is the only status shown as a plain
// message rather than a warning.
TEST(ModelFileMessages, EachStatusHasItsMessageAndKind) {
    const struct {
        TModelFileStatus status;
        bool warning;
        QString text;
    } cases[] = {
        {TModelFileStatus::Ok, true, {}},
        {TModelFileStatus::Stopped, true, {}},
        {TModelFileStatus::NothingToSave, true, NothingToSave},
        {TModelFileStatus::WriteError, true, WriteFailure},
        {TModelFileStatus::ReadError, true, ReadFailure},
        {TModelFileStatus::TextStl, true, QStringLiteral("Текстовый тип файла не поддерживается")},
        {TModelFileStatus::NoMemory, false, QStringLiteral("Не хватает памяти")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A recorder per case, so each case sees only the message its own status shows.
        MessageRecorder messages;
        ShowModelFileStatus(c.status);
        EXPECT_EQ(ModelFileMessage(c.status), c.text);
        if (c.text.isEmpty())
            EXPECT_TRUE(messages.Entries().isEmpty());
        else
            EXPECT_EQ(messages.Entries(), (QList<MessageRecorder::Entry>{{c.warning, c.text}}));
    }
    EXPECT_EQ(StlViewOnlyText(), QStringLiteral("Внимание!\rstl файлы доступны только для просмотра"));
    EXPECT_EQ(LoadingDataText(), QStringLiteral("Загрузка данных"));
}

TEST(SrsFile, WritesTheFixtureBytesAndReadsThemBack) {
    ScratchDir dir;
    const QString path = dir.Path("three.srs");
    std::vector<int64_t> positions;
    int64_t max = -1;
    // The first callback records the maximum, the second each position reported.
    const TModelProgress progress{[&](int64_t m) { max = m; },
                                  [&](int64_t p) { positions.push_back(p); }};
    ASSERT_EQ(WriteSrs(path, Field(ThreeLines), progress), TModelFileStatus::Ok);
    EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(ScanTestData("ThreeLines.srs")));
    // Writing counts lines by index: three lines give maximum 2 and positions 0, 1 and 2.
    EXPECT_EQ(max, 2);
    EXPECT_EQ(positions, (std::vector<int64_t>{0, 1, 2}));
    // Only the target is left in the folder, so the write leaves no temporary file behind.
    EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("three.srs")});

    T3DXYField read;
    // Only positions are cleared; the read must set the maximum again on its own.
    positions.clear();
    ASSERT_EQ(ReadSrs(ScanTestData("ThreeLines.srs"), read, progress), TModelFileStatus::Ok);
    EXPECT_EQ(Plain(read), ThreeLines);
    // 18 records of 3 units: progress at each line end.
    EXPECT_EQ(max, 18);
    // Positions are counted in floats: line one's two points and separator end at 9, the empty
    // line's separator at 12, and the last point and separator at 18.
    EXPECT_EQ(positions, (std::vector<int64_t>{9, 12, 18}));
}

TEST(SrsFile, RoundTripKeepsEveryFloatBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Negative zero, a denormal, a value near the float limit, NaN and both infinities must all
    // come back unchanged.
    PlainLines lines = {
        {{-0.0f, 1e-45f, -3.4e38f}, {nan, inf, -inf}},
        {},
        // Two values of the separator and one not: points, not line ends.
        {{SrsSeparator, SrsSeparator, 0}, {SrsSeparator, 1, SrsSeparator}, {-SrsSeparator, SrsSeparator, SrsSeparator}},
        {},
        {{NoDataZ, NoDataZ, NoDataZ}},
    };
    // A thousand more points on the last line make a file of many records.
    for (int i = 0; i < 1000; ++i) lines[4].push_back({float(i) * 0.1f, -float(i), std::sqrt(float(i))});
    ScratchDir dir;
    const QString path = dir.Path("model.srs");
    ASSERT_EQ(WriteSrs(path, Field(lines)), TModelFileStatus::Ok);
    T3DXYField read;
    ASSERT_EQ(ReadSrs(path, read), TModelFileStatus::Ok);
    // Compared as bit patterns, because NaN never equals itself and -0 equals 0 as floats.
    EXPECT_EQ(Bits(Plain(read)), Bits(lines));
}

// Files made byte by byte, read into a set that already holds one line (reading appends).
TEST(SrsFile, DamagedAndUnusualFiles) {
    const QByteArray a = Record(1, 2, 3), b = Record(4, 5, 6);
    const std::vector<T3DPoint> held = {{9, 9, 9}};
    // The cases show the reader's rules: a file too short for one record is an error, a tail of 1
    // to 3 bytes is ignored, a tail of 4 or more is an error, and lines finished before an error
    // stay appended.
    const struct {
        const char* name;
        QByteArray bytes;
        TModelFileStatus status;
        PlainLines lines;  // after the held line
    } cases[] = {
        {"two separators in a row give an empty line", a + Sep + Sep + b + Sep,
         TModelFileStatus::Ok, {{{1, 2, 3}}, {}, {{4, 5, 6}}}},
        {"a last line without separator is lost", a + Sep + b, TModelFileStatus::Ok, {{{1, 2, 3}}}},
        {"a point equal to the separator in two values", Record(SrsSeparator, SrsSeparator, 5) + Sep,
         TModelFileStatus::Ok, {{{SrsSeparator, SrsSeparator, 5}}}},
        {"1 to 3 trailing bytes are ignored", a + Sep + "xyz", TModelFileStatus::Ok, {{{1, 2, 3}}}},
        {"16 bytes: one point and 4 more", a + "abcd", TModelFileStatus::ReadError, {}},
        {"cut 11 bytes into a record after a line", a + Sep + b.left(11),
         TModelFileStatus::ReadError, {{{1, 2, 3}}}},
        {"0 bytes", {}, TModelFileStatus::ReadError, {}},
        {"3 bytes and no record", "abc", TModelFileStatus::ReadError, {}},
        {"one point without separator", a, TModelFileStatus::Ok, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString path = dir.Path("in.srs");
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        T3DXYField lines = Field({held});
        EXPECT_EQ(ReadSrs(path, lines), c.status);
        // The held line comes first in what is expected, followed by the lines the case finishes,
        // even when the read fails.
        PlainLines expected = {held};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(Plain(lines), expected);
    }
}

TEST(SrsFile, WhatIsNoFileIsAReadError) {
    ScratchDir dir;
    // A missing file, a folder, an empty name and /dev/null, a device that reads no bytes, must
    // each fail without appending a line.
    const QString paths[] = {dir.Path("missing.srs"), dir.dir.path(), QString(), QStringLiteral("/dev/null")};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        T3DXYField lines;
        EXPECT_EQ(ReadSrs(path, lines), TModelFileStatus::ReadError);
        EXPECT_TRUE(lines.empty());
    }
}

TEST(SrsFile, SaveReportsItsFailuresAndLeavesNoFile) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.Path("plain-file"), "x"));
    const T3DXYField lines = Field(ThreeLines);
    const struct {
        const char* name;
        QString path;
        T3DXYField lines;
        // Whether an empty set shows NothingToSave; when false, an empty save fails silently.
        bool reportEmpty;
        QStringList warnings;
    } cases[] = {
        {"a folder that is a file", dir.Path("plain-file") + QStringLiteral("/model.srs"), lines,
         false, {WriteFailure}},
        {"a folder that does not exist", dir.Path("none") + QStringLiteral("/model.srs"), lines,
         false, {WriteFailure}},
        {"a name that is a folder", dir.dir.path(), lines, false, {WriteFailure}},
        {"an empty name", QString(), lines, false, {WriteFailure}},
        {"nothing to save, reported", dir.Path("empty.srs"), {}, true, {NothingToSave}},
        {"nothing to save, the silent backup", dir.Path("empty.srs"), {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        EXPECT_FALSE(SaveSrs(c.path, c.lines, c.reportEmpty));
        EXPECT_EQ(messages.Warnings(), c.warnings);
        EXPECT_TRUE(messages.PlainMessages().isEmpty());
        // After every failure the folder holds only the file made at the start: no partial file is
        // left.
        EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("plain-file")});
    }
    MessageRecorder messages;
    // A save that succeeds returns true and shows no message at all.
    EXPECT_TRUE(SaveSrs(dir.Path("model.srs"), lines, true));
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST(SrsFile, SavingOverAFileReplacesItWhole) {
    ScratchDir dir;
    const QString path = dir.Path("model.srs");
    // The old file is far longer than the new one, so any leftover tail would show in the byte
    // comparison.
    ASSERT_TRUE(WriteWholeFile(path, QByteArray(100000, 'x')));
    ASSERT_EQ(WriteSrs(path, Field(ThreeLines)), TModelFileStatus::Ok);
    EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(ScanTestData("ThreeLines.srs")));
    EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("model.srs")});
}

const PlainLines AscLines = {
    {{0.1234567f, 2.000005f, 0.1234567f}, {1, 0, NoDataZ}},
    {{-1.5f, -0.000001f, -2.25f}, {123.456f, 7, 65534.5f}, {9, 9, 9}},
    {{5, -3, -0.0000001f}},
};

TEST(AscFile, WritesTheFixtureText) {
    ScratchDir dir;
    const QString path = dir.Path("points.asc");
    std::vector<int64_t> positions;
    // The maximum callback is left empty; WriteAsc must run with only a position callback.
    const TModelProgress progress{{}, [&](int64_t p) { positions.push_back(p); }};
    ASSERT_EQ(WriteAsc(path, Field(AscLines), progress), TModelFileStatus::Ok);
    // X and Y rounded to five decimals, Z not; the no-data point and the point past the
    // first line's length left out.
    EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(ScanTestData("Points.asc")));
    // One position per line, spread from 0 to 100 over three lines, unlike the line indices the
    // SRS write reports.
    EXPECT_EQ(positions, (std::vector<int64_t>{0, 50, 100}));
}

TEST(AscFile, NumpyLoadsTheSameNumbers) {
    PlainLines lines;
    for (int i = 0; i < 30; ++i) {
        lines.emplace_back();
        for (int j = 0; j < 40; ++j) {
            // Every point where i + j is a multiple of 7 has no data, so the reader must find
            // those rows missing.
            const float z = (i + j) % 7 == 0 ? NoDataZ : float(i * j) * -0.37f + 0.001f * float(j);
            lines.back().push_back({float(j) * 0.3f, float(i) * 0.7f - 5, z});
        }
    }
    ScratchDir dir;
    const QString path = dir.Path("grid.asc");
    ASSERT_EQ(WriteAsc(path, Field(lines)), TModelFileStatus::Ok);
    QString failure;
    const auto rows = ForeignRows("asc", path, failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    std::size_t r = 0;
    for (const auto& line : lines)
        for (const T3DPoint& p : line) {
            // No-data points are not written, so they are skipped while walking the rows.
            if (p[2] == NoDataZ) continue;
            ASSERT_LT(r, rows.size());
            ASSERT_EQ(rows[r].size(), 3u);
            // X and Y may differ by half a unit in the fifth decimal, Z only by half a unit in the
            // sixth, plus a margin of 1e-9 for binary rounding.
            EXPECT_NEAR(rows[r][0], p[0], 0.5e-5 + 1e-9) << r;
            EXPECT_NEAR(rows[r][1], p[1], 0.5e-5 + 1e-9) << r;
            EXPECT_NEAR(rows[r][2], p[2], 0.5e-6 + 1e-9) << r;
            ++r;
        }
    // All rows were matched: the file holds no extra rows.
    EXPECT_EQ(r, rows.size());
}

TEST(AscFile, NothingToSaveAndWriteFailures) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.Path("plain-file"), "x"));
    // An empty set gives NothingToSave rather than an empty file.
    EXPECT_EQ(WriteAsc(dir.Path("empty.asc"), {}), TModelFileStatus::NothingToSave);
    // A path below a plain file cannot be created, so the write fails.
    EXPECT_EQ(WriteAsc(dir.Path("plain-file") + QStringLiteral("/p.asc"), Field(AscLines)),
              TModelFileStatus::WriteError);
    EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("plain-file")});
}

}  // namespace
