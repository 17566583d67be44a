/*
 * Reads binary STL files in batches handed to a sink, recomputing each normal and tracking the
 * bounds, and writes triangle lists or a grid of scan lines as binary STL. Files are in the
 * standard binary STL layout: an 80-byte header, a 32-bit triangle count and one 50-byte record
 * per triangle. A file whose header starts with "solid" and whose size does not match its count is
 * reported as text STL rather than read. TStlWriter writes a placeholder count and patches in the
 * number of triangles added when Finish is called, so Finish must come after the last Add.
 */
#include "scan/StlFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/Messages.h"
#include "scan/FiltersFor3D.h"
#include "scan/ModelFileIo.h"

using namespace modelio;

namespace {

// Starts with "solid" after blanks, as every text STL does.
bool LooksLikeText(const uint8_t* head, std::size_t n) {
    std::size_t i = 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    // i never exceeds n, so n - i cannot wrap; at least five bytes must remain after the blanks.
    return n - i >= 5 && std::memcmp(head + i, "solid", 5) == 0;
}

bool HasMissingCorner(const TTriangle& t) {
    // Index 0 holds the normal; only the three corners' Z values are checked.
    return t[1][2] == NoDataZ || t[2][2] == NoDataZ || t[3][2] == NoDataZ;
}

void EncodeTriangle(uint8_t* p, const TTriangle& t) {
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 3; ++c) PutF32(p + 12 * v + 4 * c, t[v][c]);
    PutU16(p + 48, 0);
}

// The header and a count patched in at the end, then the records.
class TStlWriter {
public:
    explicit TStlWriter(const QString& fileName) : out(fileName) {
        uint8_t head[StlHeaderBytes];
        // The header is blank-padded, with a fixed five-byte tag at its start, so it does not
        // begin with "solid".
        std::memset(head, ' ', 80);
        std::memcpy(head, "NORDA", 5);
        // The count is 0 until Finish patches in the real one.
        PutU32(head + 80, 0);
        out.Write(head, sizeof head);
    }
    bool Ok() const { return out.Ok(); }
    void Add(const TTriangle& t) {
        // Encodes straight into the writer's buffer; written is counted either way.
        if (uint8_t* room = out.Room(StlRecordBytes)) EncodeTriangle(room, t);
        ++written;
    }
    bool Finish() {
        // The count field is 32 bits; more triangles than it can hold make Finish fail.
        if (written > UINT32_MAX) return false;
        uint8_t count[4];
        PutU32(count, uint32_t(written));
        out.Patch(80, count, sizeof count);
        return out.Commit();
    }

private:
    TSafeFileWriter out;
    int64_t written = 0;
};

}  // namespace

T3DPoint TStlBounds::CentreShift() const {
    T3DPoint shift;
    // The negated midpoint per axis: Min 10 and Max 30 give -20, which moves the centre to 0.
    for (int i = 0; i < 3; ++i) shift[i] = float(-(Max[i] + Min[i]) / 2);
    return shift;
}

TStlReadResult ReadStl(const QString& fileName, const TStlBatchSink& sink, bool& stlWarned,
                       const TModelProgress& progress) {
    TStlReadResult result;
    TFileReader in(fileName);
    if (!in.Ok()) return result;
    const uint64_t size = in.Size();
    uint8_t head[StlHeaderBytes];
    // Reads at most the 84 header bytes, fewer for a shorter file.
    const std::size_t headBytes = in.Read(head, std::size_t(std::min<uint64_t>(size, sizeof head)));
    if (in.Error()) return result;
    const bool whole = headBytes == sizeof head;
    if (whole) result.Count = GetU32(head + 80);
    if (LooksLikeText(head, std::min<std::size_t>(headBytes, 80)) &&
        (!whole || size != StlHeaderBytes + uint64_t(StlRecordBytes) * result.Count)) {
        result.Status = TModelFileStatus::TextStl;
        return result;
    }
    if (!whole) return result;

    Report(progress.SetMax, result.Count);
    // The record count comes from the file size, not the header; a leftover partial record sets
    // cutOff.
    const uint64_t records = (size - StlHeaderBytes) / StlRecordBytes;
    const bool cutOff = (size - StlHeaderBytes) % StlRecordBytes != 0;
    TMasTriangle batch;
    std::unique_ptr<uint8_t[]> chunk;
    try {
        batch.reserve(std::size_t(std::min<uint64_t>(records, StlBatchTriangles)));
        chunk.reset(new uint8_t[StlBatchTriangles * StlRecordBytes]);
    } catch (const std::bad_alloc&) {
        result.Status = TModelFileStatus::NoMemory;
        return result;
    }

    // Hands the batch on; false when the receiver wants no more.
    auto flush = [&]() {
        if (batch.empty()) return true;
        const bool more = !sink || sink(batch, result.Bounds);
        result.Triangles += int64_t(batch.size());
        ++result.Batches;
        batch.clear();
        Report(progress.SetPosition, result.Triangles);
        return more;
    };
    // Every exit below first hands over what was read before it.
    auto end = [&](TModelFileStatus status) {
        // A declined hand-over turns Ok into Stopped; an error status is kept as it is.
        if (!flush() && status == TModelFileStatus::Ok) status = TModelFileStatus::Stopped;
        result.Status = status;
        return result;
    };

    uint64_t done = 0;
    while (done < records) {
        const std::size_t want = std::size_t(std::min<uint64_t>(records - done, StlBatchTriangles));
        if (in.Read(chunk.get(), want * StlRecordBytes) != want * StlRecordBytes)
            return end(TModelFileStatus::ReadError);
        for (std::size_t r = 0; r < want; ++r) {
            // Skips the stored 12-byte normal and reads the three corners into indices 1 to 3.
            const uint8_t* b = chunk.get() + r * StlRecordBytes + 12;
            TTriangle t;
            for (int v = 1; v <= 3; ++v)
                for (int c = 0; c < 3; ++c) t[v][c] = GetF32(b + 12 * (v - 1) + 4 * c);
            // The stored normal is not trusted: it is recomputed from the corners.
            if (!TriangleNormal(t[1], t[2], t[3], t[0])) return end(TModelFileStatus::ReadError);
            for (int v = 1; v <= 3; ++v)
                for (int c = 0; c < 3; ++c) {
                    result.Bounds.Min[c] = std::min<double>(result.Bounds.Min[c], t[v][c]);
                    result.Bounds.Max[c] = std::max<double>(result.Bounds.Max[c], t[v][c]);
                }
            batch.push_back(t);
            // A declined full batch ends the read at once; the batch was already handed over, so
            // end is not needed.
            if (batch.size() == StlBatchTriangles && !flush()) {
                result.Status = TModelFileStatus::Stopped;
                return result;
            }
        }
        done += want;
    }
    // A trailing partial record, or fewer records than the header counts, is a read error after
    // all whole records were handed on: a count of 10 in a 484-byte file gives 8 records.
    if (cutOff || records < result.Count) return end(TModelFileStatus::ReadError);
    result = end(TModelFileStatus::Ok);
    if (result.Status == TModelFileStatus::Ok) {
        Report(progress.SetPosition, result.Count);
        // The view-only warning is due only on the first successful read while stlWarned stays
        // set.
        result.ShowViewOnlyWarning = !stlWarned;
        stlWarned = true;
    }
    return result;
}

void ShowStlReadResult(const TStlReadResult& result) {
    // When the warning is due it is shown instead of the status message.
    if (result.ShowViewOnlyWarning)
        ShowWarningBox(StlViewOnlyText());
    else
        ShowModelFileStatus(result.Status);
}

TModelFileStatus WriteStl(const QString& fileName, const std::vector<const TMasTriangle*>& parts,
                          const TModelProgress& progress) {
    if (parts.empty()) return TModelFileStatus::NothingToSave;
    int64_t total = 0;
    // Null parts count as empty, both for the total and in the loop below.
    for (const TMasTriangle* part : parts) total += part ? int64_t(part->size()) : 0;
    Report(progress.SetMax, total);
    TStlWriter out(fileName);
    int64_t seen = 0;
    for (const TMasTriangle* part : parts) {
        if (!part || !out.Ok()) continue;
        for (const TTriangle& t : *part) {
            // Triangles with a corner lacking Z data are left out, so the file can hold fewer than
            // the progress total.
            if (!HasMissingCorner(t)) out.Add(t);
            // Progress is reported every 5001 triangles rather than for each one.
            if (++seen % 5001 == 0) Report(progress.SetPosition, seen);
        }
    }
    return out.Finish() ? TModelFileStatus::Ok : TModelFileStatus::WriteError;
}

TModelFileStatus WriteStlFromGrid(const QString& fileName, const T3DXYField& lines,
                                  const TModelProgress& progress) {
    // At least two lines are needed to make a strip of triangles between them.
    if (lines.size() < 2) return TModelFileStatus::NothingToSave;
    Report(progress.SetMax, lines.size() - 1);
    TStlWriter out(fileName);
    TMasTriangle pair;
    T3DPoint low = {1e9f, 1e9f, 1e9f}, high = {-1e9f, -1e9f, -1e9f};
    for (int64_t i = 0; i + 1 < lines.size() && out.Ok(); ++i) {
        // Each pair of neighbouring lines gives one set of triangles; a failed pair ends the loop,
        // and what was added before it is still finished and saved.
        if (!MakePairTriangles(lines, i, 1, pair, low, high)) break;
        for (const TTriangle& t : pair) out.Add(t);
        Report(progress.SetPosition, i + 1);
    }
    return out.Finish() ? TModelFileStatus::Ok : TModelFileStatus::WriteError;
}
