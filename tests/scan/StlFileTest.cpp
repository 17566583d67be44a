// Binary STL: the bytes written against a fixture and against readers nobody here wrote,
// reading in batches, and every kind of file the reader refuses.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <bit>
#include <cmath>

#include "ModelFileTestSupport.h"
#include "ScanTestSupport.h"
#include "scan/FiltersFor3D.h"
#include "scan/StlFile.h"
#include "support/MessageRecorder.h"

namespace {

// These are the exact warnings `ShowStlReadResult` must give for a failed read and for a text STL.
const QString ReadFailure = QStringLiteral("Ошибка чтения файла");
const QString TextRefused = QStringLiteral("Текстовый тип файла не поддерживается");

// Everything a read hands over.
struct Collected {
    std::vector<TMasTriangle> batches;
    std::vector<TStlBounds> bounds;
    TStlBatchSink Sink() {
        return [this](const TMasTriangle& batch, const TStlBounds& b) {
            batches.push_back(batch);
            bounds.push_back(b);
            return true;
        };
    }
    TMasTriangle All() const {
        TMasTriangle all;
        for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

// The four bytes come low byte first, which is the byte order of binary STL.
QByteArray U32(uint32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(char(v >> (8 * i)));
    return b;
}

// A record with the given corners and a stored normal that is wrong on purpose.
QByteArray StlRecord(const T3DPoint& p0, const T3DPoint& p1, const T3DPoint& p2) {
    QByteArray b;
    // The zero vector is written as the stored normal. The three corners follow, as bit patterns
    // of their floats.
    for (const T3DPoint& p : {T3DPoint{0, 0, 0}, p0, p1, p2})
        for (float v : p) b += U32(std::bit_cast<uint32_t>(v));
    // Two attribute bytes make the record 12 × 4 + 2 = 50 bytes.
    return b + QByteArray(2, '\x7f');
}

// The header is padded or cut to exactly 80 bytes. The count written and the number of records may
// disagree on purpose. Record i has corners (i,0,0), (i+1,0,0) and (i,1,i), so none has zero area.
QByteArray StlFile(const QByteArray& header80, uint32_t count, int records) {
    QByteArray b = header80.leftJustified(80, ' ', true) + U32(count);
    for (int i = 0; i < records; ++i)
        b += StlRecord({float(i), 0, 0}, {float(i) + 1, 0, 0}, {float(i), 1, float(i)});
    return b;
}

// n triangles of a fan, each with its own corners.
TMasTriangle Fan(int n) {
    // Slot 0 holds the normal and slots 1 to 3 the corners. Z runs through `i % 13`, so it never
    // exceeds 12.
    TMasTriangle out(n);
    for (int i = 0; i < n; ++i) {
        TTriangle& t = out[i];
        t[1] = {float(i), 0, 0};
        t[2] = {float(i) + 1, 0, 0};
        t[3] = {float(i), 1, float(i % 13)};
        TriangleNormal(t[1], t[2], t[3], t[0]);
    }
    return out;
}

// The expected triangles come from `MakePairTriangles` over every row. `lo` and `hi` start far
// outside any coordinate so the call can widen them.
TMasTriangle GridTriangles(const T3DXYField& grid) {
    TMasTriangle t;
    T3DPoint lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
    EXPECT_TRUE(MakePairTriangles(grid, 0, grid.size() - 1, t, lo, hi));
    return t;
}

// The grid is 2 rows of 3 points, which gives 2 × 1 × 2 = 4 triangles. The folder listing shows
// that nothing but the target file is left behind.
TEST(StlWrite, GridGivesTheFixtureBytes) {
    PlainLines lines(2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) lines[i].push_back({float(j), float(i), float(j) / 2});
    ScratchDir dir;
    const QString path = dir.Path("grid.stl");
    ASSERT_EQ(WriteStlFromGrid(path, Field(lines)), TModelFileStatus::Ok);
    const QByteArray bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.left(80), QByteArray("NORDA") + QByteArray(75, ' '));
    EXPECT_EQ(bytes, ReadWholeFile(ScanTestData("TwoByThree.stl")));
    EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("grid.stl")});
}

// What admesh reports of a file: its facet count and the repairs it would make.
struct AdmeshReport {
    // -1 stays where admesh did not run or did not print that field, so each check then fails with
    // the output attached.
    long facets = -1, degenerate = -1, reversed = -1, normalsFixed = -1;
};
AdmeshReport Admesh(const QString& path, QString& output) {
    bool ok = false;
    output = RunProgram(QStringLiteral(ADMESH_PATH),
                        {QStringLiteral("-e"), QStringLiteral("-d"), QStringLiteral("-v"), path}, ok);
    AdmeshReport r;
    if (!ok) return r;
    auto field = [&](const char* name) {
        // Each field is matched as its name, a colon with optional blanks, and a number.
        const QRegularExpression re(QLatin1String(name) + QStringLiteral("\\s*:\\s*(\\d+)"));
        const auto m = re.match(output);
        return m.hasMatch() ? m.captured(1).toLong() : -1;
    };
    r.facets = field("Number of facets");
    r.degenerate = field("Degenerate facets");
    r.reversed = field("Facets reversed");
    r.normalsFixed = field("Normals fixed");
    return r;
}

TEST(StlWrite, GridOfLByMPointsIsAcceptedByForeignReaders) {
    const struct {
        int l, m;
    } cases[] = {{2, 3}, {3, 2}, {4, 7}, {25, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.l) + " x " + std::to_string(c.m));
        ScratchDir dir;
        const QString path = dir.Path("grid.stl");
        const T3DXYField grid = WavyGrid(c.l, c.m);
        ASSERT_EQ(WriteStlFromGrid(path, grid), TModelFileStatus::Ok);
        // An L × M grid gives 2(L−1)(M−1) triangles. For example, 4 × 7 gives 36 triangles and a
        // file of 84 + 50 × 36 = 1884 bytes.
        const long triangles = 2L * (c.l - 1) * (c.m - 1);
        EXPECT_EQ(QFileInfo(path).size(), 84 + 50 * triangles);

        QString output;
        const AdmeshReport r = Admesh(path, output);
        EXPECT_EQ(r.facets, triangles) << output.toStdString();
        EXPECT_EQ(r.degenerate, 0) << output.toStdString();
        EXPECT_EQ(r.reversed, 0) << output.toStdString();
        EXPECT_EQ(r.normalsFixed, 0) << output.toStdString();

        QString failure;
        const auto rows = ForeignRows("stl", path, failure);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const TMasTriangle expected = GridTriangles(grid);
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(float(rows[i][3 * v + k]), expected[i][v + 1][k]) << i;
    }
}

TEST(StlWrite, TriangleListsLeaveOutNoDataCornersAndCountWhatIsWritten) {
    TMasTriangle first = Fan(3), second = Fan(4);
    // This marks one corner of the second triangle as having no data, so that triangle must be
    // left out.
    second[1][2][2] = NoDataZ;
    const TMasTriangle empty;
    ScratchDir dir;
    const QString path = dir.Path("parts.stl");
    int64_t max = -1;
    ASSERT_EQ(WriteStl(path, {&first, &empty, &second}, {[&](int64_t m) { max = m; }, {}}),
              TModelFileStatus::Ok);
    // The maximum reported is the 3 + 0 + 4 = 7 triangles offered. The count field and the file
    // size show that only 6 were written.
    EXPECT_EQ(max, 7);
    const QByteArray bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 84 + 6 * 50);
    EXPECT_EQ(bytes.mid(80, 4), U32(6));

    Collected got;
    bool warned = true;
    const TStlReadResult r = ReadStl(path, got.Sink(), warned);
    EXPECT_EQ(r.Status, TModelFileStatus::Ok);
    TMasTriangle expected = first;
    expected.push_back(second[0]);
    expected.insert(expected.end(), second.begin() + 2, second.end());
    EXPECT_EQ(got.All(), expected);
}

TEST(StlWrite, NothingToSaveAndWriteFailuresLeaveNoFile) {
    ScratchDir dir;
    ASSERT_TRUE(WriteWholeFile(dir.Path("plain-file"), "x"));
    const TMasTriangle fan = Fan(2);
    const QString underFile = dir.Path("plain-file") + QStringLiteral("/m.stl");
    // An empty list and a single-row grid give nothing to save. A path under a plain file, or a
    // path that is itself a folder, cannot be written. The folder listing proves no partial file
    // was left.
    EXPECT_EQ(WriteStl(dir.Path("a.stl"), {}), TModelFileStatus::NothingToSave);
    EXPECT_EQ(WriteStlFromGrid(dir.Path("b.stl"), WavyGrid(1, 5)), TModelFileStatus::NothingToSave);
    EXPECT_EQ(WriteStl(underFile, {&fan}), TModelFileStatus::WriteError);
    EXPECT_EQ(WriteStlFromGrid(underFile, WavyGrid(2, 2)), TModelFileStatus::WriteError);
    EXPECT_EQ(WriteStl(dir.dir.path(), {&fan}), TModelFileStatus::WriteError);
    EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("plain-file")});
}

TEST(StlRead, NTrianglesComeInCeilNOver5000Batches) {
    for (int n : {1, 4999, 5000, 5001, 12345}) {
        SCOPED_TRACE(n);
        const TMasTriangle fan = Fan(n);
        ScratchDir dir;
        const QString path = dir.Path("fan.stl");
        ASSERT_EQ(WriteStl(path, {&fan}), TModelFileStatus::Ok);
        Collected got;
        std::vector<int64_t> positions;
        int64_t max = -1;
        bool warned = true;
        const TStlReadResult r =
            ReadStl(path, got.Sink(), warned,
                    {[&](int64_t m) { max = m; }, [&](int64_t p) { positions.push_back(p); }});
        EXPECT_EQ(r.Status, TModelFileStatus::Ok);
        // This is n / 5000 rounded up. For example, 5001 gives 2 batches and 12345 gives 3. Every
        // batch but the last holds exactly 5000.
        const std::size_t batches = (std::size_t(n) + 4999) / 5000;
        EXPECT_EQ(got.batches.size(), batches);
        EXPECT_EQ(r.Batches, int64_t(batches));
        EXPECT_EQ(r.Triangles, n);
        for (std::size_t i = 0; i + 1 < got.batches.size(); ++i)
            EXPECT_EQ(got.batches[i].size(), 5000u);
        EXPECT_EQ(got.All(), fan);
        EXPECT_EQ(max, n);
        EXPECT_EQ(positions.back(), n);
        // The fan reaches X = n and Z = 12 (or n - 1 below 13), from 0.
        EXPECT_EQ(got.bounds.back().Max[0], n);
        EXPECT_EQ(got.bounds.back().Min[0], 0);
        EXPECT_EQ(got.bounds.back().Max[2], std::min(n - 1, 12));
    }
}

TEST(StlRead, StoredNormalsAreReplacedAndBoundsStartAtZero) {
    // Below zero everywhere: the maxima stay at 0, so the centring shift is half the minima.
    QByteArray file = QByteArray("NORDA").leftJustified(80, ' ') + U32(1);
    file += StlRecord({-4, -6, -2}, {-2, -6, -2}, {-4, -4, -2});
    ScratchDir dir;
    const QString path = dir.Path("below.stl");
    ASSERT_TRUE(WriteWholeFile(path, file));
    Collected got;
    bool warned = true;
    const TStlReadResult r = ReadStl(path, got.Sink(), warned);
    ASSERT_EQ(r.Status, TModelFileStatus::Ok);
    ASSERT_EQ(got.All().size(), 1u);
    // The corners span edges (2,0,0) and (0,2,0). Their cross product (0,0,4) normalises to
    // (0,0,1), which replaces the stored zero normal.
    EXPECT_EQ(got.All()[0][0], (T3DPoint{0, 0, 1}));
    EXPECT_EQ(r.Bounds.CentreShift(), (T3DPoint{2, 3, 1}));
}

TEST(StlRead, TheViewOnlyWarningShowsOnceAfterTheFirstCompleteRead) {
    ScratchDir dir;
    const QString good = dir.Path("good.stl"), bad = dir.Path("bad.stl");
    ASSERT_TRUE(WriteWholeFile(good, StlFile("NORDA", 2, 2)));
    ASSERT_TRUE(WriteWholeFile(bad, StlFile("NORDA", 3, 2)));
    // The bad file claims 3 triangles but holds only 2.
    const QString viewOnly = QStringLiteral("Внимание!\rstl файлы доступны только для просмотра");
    // `warned` is shared across all steps. A failed read leaves it unset, the first complete read
    // sets it and warns, and later complete reads stay silent.
    bool warned = false;
    const struct {
        QString path;
        QStringList warnings;
        bool warnedAfter;
    } steps[] = {
        {bad, {ReadFailure}, false},
        {good, {viewOnly}, true},
        {good, {}, true},
        {bad, {ReadFailure}, true},
    };
    for (const auto& s : steps) {
        MessageRecorder messages;
        // No receiver is given, since only the result and the flag are checked here.
        ShowStlReadResult(ReadStl(s.path, {}, warned));
        EXPECT_EQ(messages.Warnings(), s.warnings);
        EXPECT_EQ(warned, s.warnedAfter);
    }
}

TEST(StlRead, RefusedFilesEachWithTheirMessage) {
    const QByteArray degenerate = StlRecord({1, 1, 1}, {2, 2, 2}, {3, 3, 3});
    const QByteArray nanCorner = StlRecord({0, 0, 0}, {1, 0, std::nanf("")}, {0, 1, 0});
    const QByteArray text =
        "solid cube\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
        "   vertex 0 1 0\n  endloop\n endfacet\nendsolid cube\n";
    // In the "4 billion" case, the 200 bytes are 84 + 2 × 50 + 16. The 16 stray bytes make no
    // whole record, so the two records are handed over before the error. A header beginning with
    // "solid" is still read as binary when its records follow. A count below the number of records
    // does not stop the read early. A zero-area or NaN triangle ends the read, and nothing after
    // it is handed over.
    const struct {
        const char* name;
        QByteArray bytes;
        TModelFileStatus status;
        QStringList warnings;
        int64_t triangles;  // handed over before the end
    } cases[] = {
        {"a text STL", text, TModelFileStatus::TextStl, {TextRefused}, 0},
        {"a text STL after blanks, longer than a header", "  \r\n" + text + QByteArray(200, ' '),
         TModelFileStatus::TextStl, {TextRefused}, 0},
        {"the text first line alone", "solid ", TModelFileStatus::TextStl, {TextRefused}, 0},
        {"a binary file whose header starts with solid", StlFile("solid made by a CAD", 3, 3),
         TModelFileStatus::Ok, {}, 3},
        {"a count of 4 billion in a 200-byte file", StlFile("NORDA", 4000000000u, 2) + "0123456789abcdef",
         TModelFileStatus::ReadError, {ReadFailure}, 2},
        {"a count larger than the whole records", StlFile("NORDA", 5, 3), TModelFileStatus::ReadError,
         {ReadFailure}, 3},
        {"a count smaller than the records: read to the end", StlFile("NORDA", 1, 3),
         TModelFileStatus::Ok, {}, 3},
        {"a record cut off", StlFile("NORDA", 3, 3).chopped(1), TModelFileStatus::ReadError,
         {ReadFailure}, 2},
        {"a zero-area triangle", StlFile("NORDA", 4, 2) + degenerate + StlRecord({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
         TModelFileStatus::ReadError, {ReadFailure}, 2},
        {"a corner that is not a number", StlFile("NORDA", 1, 0) + nanCorner,
         TModelFileStatus::ReadError, {ReadFailure}, 0},
        {"0 bytes", {}, TModelFileStatus::ReadError, {ReadFailure}, 0},
        {"a header without count", QByteArray(83, 'N'), TModelFileStatus::ReadError, {ReadFailure}, 0},
        {"no triangle at all", StlFile("NORDA", 0, 0), TModelFileStatus::Ok, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString path = dir.Path("in.stl");
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        Collected got;
        // `warned` starts true so the view-only warning cannot appear, leaving only the failure
        // messages to check.
        bool warned = true;
        MessageRecorder messages;
        const TStlReadResult r = ReadStl(path, got.Sink(), warned);
        ShowStlReadResult(r);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(messages.Warnings(), c.warnings);
        EXPECT_TRUE(messages.PlainMessages().isEmpty());
        EXPECT_EQ(r.Triangles, c.triangles);
        // What the result reports must equal what the receiver actually got.
        EXPECT_EQ(int64_t(got.All().size()), c.triangles);
    }
}

TEST(StlRead, NoFileAndAStoppingReceiver) {
    ScratchDir dir;
    // Both a missing file and a folder path fail to read, and neither sets the flag.
    for (const QString& path : {dir.Path("missing.stl"), dir.dir.path()}) {
        bool warned = false;
        const TStlReadResult r = ReadStl(path, {}, warned);
        EXPECT_EQ(r.Status, TModelFileStatus::ReadError);
        EXPECT_FALSE(warned);
    }
    // The scene refuses the second element: reading ends there, without a message.
    const TMasTriangle fan = Fan(12000);
    const QString path = dir.Path("fan.stl");
    ASSERT_EQ(WriteStl(path, {&fan}), TModelFileStatus::Ok);
    int calls = 0;
    bool warned = false;
    MessageRecorder messages;
    const TStlReadResult r = ReadStl(
        path, [&](const TMasTriangle&, const TStlBounds&) { return ++calls < 2; }, warned);
    ShowStlReadResult(r);
    EXPECT_EQ(r.Status, TModelFileStatus::Stopped);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(warned);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

}  // namespace
