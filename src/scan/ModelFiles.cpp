/*
 * Reads and writes the model's point lines as .srs and ASC files and maps each status to a user
 * message. The writers stream through TSafeFileWriter, check its state once per line and leave the
 * verdict to Commit. The reader decodes .srs in chunks of whole records and starts a new line at
 * each separator record. Dialog filter indices pick a TModelFormat, which gives the extension a
 * save name gets.
 */
#include "scan/ModelFiles.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/Global.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "scan/ModelFileIo.h"
#include "scan/ScanMath.h"

using namespace modelio;

const QString OpenModelFilter = QStringLiteral("SRS - File|*.srs|STL - File|*.stl");
const QString SaveModelFilter =
    QStringLiteral("SRS - File|*.srs|STL - File|*.stl|ASC - File ASCII|*.asc");

// Ok and Stopped give an empty text, which ShowModelFileStatus takes as nothing to show.
QString ModelFileMessage(TModelFileStatus status) {
    switch (status) {
        case TModelFileStatus::NothingToSave:
            return MsgText[10];
        case TModelFileStatus::WriteError:
            return MsgText[27];
        case TModelFileStatus::ReadError:
            return MsgText[8];
        case TModelFileStatus::TextStl:
            return MsgText[9];
        case TModelFileStatus::NoMemory:
            return MsgText[0];
        case TModelFileStatus::Ok:
        case TModelFileStatus::Stopped:
            break;
    }
    return QString();
}

void ShowModelFileStatus(TModelFileStatus status) {
    const QString text = ModelFileMessage(status);
    if (text.isEmpty()) return;
    if (status == TModelFileStatus::NoMemory)
        ShowPlainMessage(text);
    else
        ShowWarningBox(text);
}

QString StlViewOnlyText() { return MsgText[11]; }
QString LoadingDataText() { return MsgText[18]; }

TModelFormat OpenModelFormat(int filterIndex) {
    return filterIndex == 2 ? TModelFormat::Stl : TModelFormat::Srs;
}

TModelFormat SaveModelFormat(int filterIndex) {
    if (filterIndex == 2) return TModelFormat::Stl;
    if (filterIndex == 3) return TModelFormat::Asc;
    return TModelFormat::Srs;
}

QString ModelExtension(TModelFormat format) {
    switch (format) {
        case TModelFormat::Stl:
            return QStringLiteral(".stl");
        case TModelFormat::Asc:
            return QStringLiteral(".asc");
        case TModelFormat::Srs:
            break;
    }
    return QStringLiteral(".srs");
}

QString ModelSaveFileName(const QString& chosen, TModelFormat format) {
    const qsizetype slash = chosen.lastIndexOf(u'/');
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // Only a dot after the last slash starts an extension: "/x/m.txt" gives "/x/m.srs", while
    // "/a.b/m" gives "/a.b/m.srs".
    return chosen.left(dot > slash ? dot : chosen.size()) + ModelExtension(format);
}

namespace {

constexpr std::size_t SrsRecordBytes = 12;

void PutPoint(uint8_t* p, const T3DPoint& point) {
    PutF32(p, point[0]);
    PutF32(p + 4, point[1]);
    PutF32(p + 8, point[2]);
}

bool IsSeparator(const T3DPoint& p) {
    // An exact compare works because the separator is stored as the float 5555555.0f and read back
    // bit for bit.
    return p[0] == SrsSeparator && p[1] == SrsSeparator && p[2] == SrsSeparator;
}

// Whole records per read: about 1 MiB.
constexpr std::size_t SrsChunkRecords = 87381;

}  // namespace

TModelFileStatus WriteSrs(const QString& fileName, const T3DXYField& lines,
                          const TModelProgress& progress) {
    if (lines.empty()) return TModelFileStatus::NothingToSave;
    TSafeFileWriter out(fileName);
    if (!out.Ok()) return TModelFileStatus::WriteError;
    // The maximum is lines - 1, so the last line's position i equals it.
    Report(progress.SetMax, lines.size() - 1);
    const T3DPoint separator = {SrsSeparator, SrsSeparator, SrsSeparator};
    for (int64_t i = 0; i < lines.size() && out.Ok(); ++i) {
        Report(progress.SetPosition, i);
        for (const T3DPoint& p : lines[i])
            if (uint8_t* room = out.Room(SrsRecordBytes)) PutPoint(room, p);
        if (uint8_t* room = out.Room(SrsRecordBytes)) PutPoint(room, separator);
    }
    return out.Commit() ? TModelFileStatus::Ok : TModelFileStatus::WriteError;
}

bool SaveSrs(const QString& fileName, const T3DXYField& lines, bool reportEmpty,
             const TModelProgress& progress) {
    const TModelFileStatus status = WriteSrs(fileName, lines, progress);
    if (status != TModelFileStatus::NothingToSave || reportEmpty) ShowModelFileStatus(status);
    return status == TModelFileStatus::Ok;
}

TModelFileStatus ReadSrs(const QString& fileName, T3DXYField& lines,
                         const TModelProgress& progress) {
    TFileReader in(fileName);
    if (!in.Ok()) return TModelFileStatus::ReadError;
    const uint64_t records = in.Size() / SrsRecordBytes;
    const uint64_t tail = in.Size() % SrsRecordBytes;
    if (records == 0) return TModelFileStatus::ReadError;
    // Progress counts 4-byte units, three per record: a 24-byte file has 6 units, and record r of
    // a chunk starting at done ends at unit (done + r + 1) * 3.
    const int64_t units = int64_t(in.Size() / 4);
    Report(progress.SetMax, units);
    // A file of millions of empty lines must not make millions of progress updates.
    const int64_t progressStep = std::max<int64_t>(units / 1000, 1);
    // The first line end always reports, since every read count is at least 0; each report then
    // moves the threshold one step on. With 3,000,000 units (a 12 MB file) the step is 3000.
    int64_t nextReport = 0;

    std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[SrsChunkRecords * SrsRecordBytes]);
    // Allocated without throwing, so a shortage returns NoMemory before any line is touched.
    if (!chunk) return TModelFileStatus::NoMemory;
    T3DXField pending;
    uint64_t done = 0;
    try {
        while (done < records) {
            const std::size_t want = std::size_t(std::min<uint64_t>(records - done, SrsChunkRecords));
            // A file that shrinks while it is read is as broken as a cut-off one.
            if (in.Read(chunk.get(), want * SrsRecordBytes) != want * SrsRecordBytes)
                return TModelFileStatus::ReadError;
            for (std::size_t r = 0; r < want; ++r) {
                const uint8_t* b = chunk.get() + r * SrsRecordBytes;
                const T3DPoint p = {GetF32(b), GetF32(b + 4), GetF32(b + 8)};
                if (!IsSeparator(p)) {
                    pending.push_back(p);
                    continue;
                }
                // The finished line moves into lines; pending is reassigned because a moved-from
                // vector has no guaranteed contents.
                lines.push_back(std::move(pending));
                pending = T3DXField();
                const int64_t read = int64_t((done + r + 1) * 3);
                if (read >= nextReport) {
                    Report(progress.SetPosition, read);
                    nextReport = read + progressStep;
                }
            }
            done += want;
        }
    } catch (const std::bad_alloc&) {
        return TModelFileStatus::NoMemory;
    }
    // Checked only after every whole record is read: a 28-byte file reads both records, then its
    // 4-byte tail gives ReadError.
    return tail >= 4 ? TModelFileStatus::ReadError : TModelFileStatus::Ok;
}

TModelFileStatus WriteAsc(const QString& fileName, const T3DXYField& lines,
                          const TModelProgress& progress) {
    if (lines.empty()) return TModelFileStatus::NothingToSave;
    TSafeFileWriter out(fileName);
    if (!out.Ok()) return TModelFileStatus::WriteError;
    Report(progress.SetMax, 100);
    // The first line's length caps every line, so longer later lines are cut to it.
    const int64_t n = lines.size(), perLine = lines[0].size();
    std::string text;
    for (int64_t j = 0; j < n && out.Ok(); ++j) {
        // Percent of the lines done: with 5 lines, j = 2 shows 50; a single line shows 100 at
        // once.
        Report(progress.SetPosition, n > 1 ? j * 100 / (n - 1) : 100);
        const T3DXField& line = lines[j];
        const int64_t m = std::min(perLine, line.size());
        text.clear();
        for (int64_t k = 0; k < m; ++k) {
            const T3DPoint& p = line[k];
            if (p[2] == NoDataZ) continue;
            // X and Y are rounded half-even to five decimals before the six-decimal format, so
            // their sixth decimal comes out 0; Z is formatted unrounded.
            text += PointFormat.FormatFixedUtf8(RoundHalfEven(double(p[0]) * 1e5) / 1e5, 6);
            text += '\t';
            text += PointFormat.FormatFixedUtf8(RoundHalfEven(double(p[1]) * 1e5) / 1e5, 6);
            text += '\t';
            text += PointFormat.FormatFixedUtf8(p[2], 6);
            text += "\r\n";
        }
        // One write per line; Write does nothing after an earlier failure, and the loop condition
        // stops at the next line.
        out.Write(text.data(), text.size());
    }
    return out.Commit() ? TModelFileStatus::Ok : TModelFileStatus::WriteError;
}
