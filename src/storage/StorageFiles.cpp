/*
 * Saves the store's float values as raw binary, text or CSV (WAV goes to ExportWav) and loads
 * binary or text files back into a TDataStore, and turns the dialogs' filter indices into formats
 * and file extensions. SaveDataStore and OpenDataStore open the descriptor and pick a format
 * routine. Those routines stream fixed-size chunks, and the binary ones swap bytes on big-endian
 * hosts. Loading first sizes the store (from the file length for binary, from a line count for
 * text) and then fills it through TDataStore::Load. Both directions report to the optional
 * TFileProgress callbacks, and a failed open leaves the store cleared.
 */
#include "storage/StorageFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "storage/FileIo.h"
#include "core/Global.h"
#include "storage/ValueText.h"

using namespace storage_io;

// The filter is a list of name|pattern pairs, and the pair's position is the 1-based index
// SaveFormatForFilter maps: bin 1, txt 2, csv 3, wav 4.
const QString SaveDataStorageFilter = QStringLiteral(
    "BIN File(.bin)|*.bin|Text File(.txt)|*.txt|Excel(.csv)|*.csv|Wav File(.wav)|*.wav");
const QString OpenDataStorageFilter = QStringLiteral("BIN File(.bin)|*.bin|Text File(.txt)|*.txt");
const QString SaveDataStorageDefaultExt = QStringLiteral("csv");

namespace {

// Large transfers keep the system-call count negligible against the copy itself.
constexpr std::size_t BinChunkBytes = std::size_t(16) << 20;

// This is fixed at compile time, so on little-endian hosts the file bytes are the memory bytes and
// no swap buffer is used.
constexpr bool NativeLittleEndian = std::endian::native == std::endian::little;

void SwapFloats(uint32_t* words, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) words[i] = __builtin_bswap32(words[i]);
}

void Report(const std::function<void(int64_t)>& f, int64_t value) {
    if (f) f(value);
}

// The descriptor is closed even after a failed write so it is always released; a failing close
// alone still turns a good save into WriteError.
TFileStatus FinishWrite(int fd, bool ok) {
    const bool closed = Close(fd);
    return ok && closed ? TFileStatus::Ok : TFileStatus::WriteError;
}

TFileStatus SaveBin(const float* values, int64_t n, int fd) {
    const char* bytes = reinterpret_cast<const char*>(values);
    // For example, n = 5,000,000 gives 20,000,000 bytes, written as one 16 MiB chunk of 16,777,216
    // bytes and then 3,222,784 bytes.
    const std::size_t total = std::size_t(n) * 4;
    std::vector<uint32_t> swapped;
    for (std::size_t done = 0; done < total;) {
        const std::size_t size = std::min(BinChunkBytes, total - done);
        const void* chunk = bytes + done;
        if constexpr (!NativeLittleEndian) {
            // The chunk is copied into a reused buffer and swapped there, which leaves the
            // caller's values as they were.
            swapped.assign(reinterpret_cast<const uint32_t*>(bytes + done),
                           reinterpret_cast<const uint32_t*>(bytes + done + size));
            SwapFloats(swapped.data(), swapped.size());
            chunk = swapped.data();
        }
        if (WriteAll(fd, chunk, size) != size) return FinishWrite(fd, false);
        done += size;
    }
    return FinishWrite(fd, true);
}

TFileStatus SaveText(const float* values, int64_t n, int fd, bool csv,
                     const TFileProgress& progress) {
    std::unique_ptr<char[]> buffer(new char[TextChunkBytes]);
    char* const begin = buffer.get();
    // The margin holds one more whole line after the check: index and value texts of at most
    // MaxValueTextLength each, two ';' and CR LF. A line started below limit therefore never
    // overruns the buffer.
    char* const limit = begin + TextChunkBytes - 2 * MaxValueTextLength - 8;
    char* p = begin;
    for (int64_t i = 0; i < n; ++i) {
        if (csv) {
            p = FormatIndex(p, i);
            *p++ = ';';
        }
        p = FormatValue5(p, values[i]);
        if (csv) *p++ = ';';
        *p++ = '\r';
        *p++ = '\n';
        // The buffer is flushed when it nears full or after the last value, so progress arrives
        // once per chunk with the index of the last line written. With n = 0 nothing is written
        // and the file stays empty.
        if (p >= limit || i == n - 1) {
            const std::size_t size = std::size_t(p - begin);
            if (WriteAll(fd, begin, size) != size) return FinishWrite(fd, false);
            p = begin;
            Report(progress.SetPosition, i);
        }
    }
    return FinishWrite(fd, true);
}

TFileStatus OpenBin(TDataStore& store, int fd, const TFileProgress& progress) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return TFileStatus::ReadError;
    // For example, a 10-byte file gives n = 2 and its last two bytes are never read.
    const int64_t n = int64_t(st.st_size) / 4;  // 1 to 3 trailing bytes are ignored
    if (n > TDataStore::MaxLoadCount) return TFileStatus::TooLarge;
    Report(progress.SetMax, n);
    const TLoadStatus loaded = store.Load(n, [&](TStoreFiller& filler) {
        char* bytes = reinterpret_cast<char*>(filler.Data());
        const std::size_t total = std::size_t(n) * 4;
        for (std::size_t done = 0; done < total;) {
            const std::size_t size = std::min(BinChunkBytes, total - done);
            bool error = false;
            if (ReadAll(fd, bytes + done, size, error) != size) return false;
            if constexpr (!NativeLittleEndian)
                SwapFloats(reinterpret_cast<uint32_t*>(bytes + done), size / 4);
            done += size;
            filler.Filled(int64_t(done / 4));
        }
        return true;
    });
    if (loaded == TLoadStatus::NoMemory) return TFileStatus::NoMemory;
    if (loaded != TLoadStatus::Ok) return TFileStatus::ReadError;
    Report(progress.SetPosition, n);
    return TFileStatus::Ok;
}

// Lines of a text file: the newlines, plus a last line without one.
bool CountLines(int fd, int64_t& lines) {
    std::unique_ptr<char[]> buffer(new char[TextChunkBytes]);
    lines = 0;
    // It starts as '\n' so that an empty file counts zero lines, not one.
    char last = '\n';
    for (;;) {
        bool error = false;
        const std::size_t got = ReadAll(fd, buffer.get(), TextChunkBytes, error);
        if (error) return false;
        if (got == 0) break;
        lines += std::count(buffer.get(), buffer.get() + got, '\n');
        last = buffer[got - 1];
        // A read shorter than the buffer is taken as the end of the file, which spares one more
        // read.
        if (got < TextChunkBytes) break;
    }
    // For example, "1\n2" has one newline and does not end in '\n', so it counts two lines;
    // "1\n2\n" also counts two.
    if (last != '\n') ++lines;
    return true;
}

TFileStatus OpenText(TDataStore& store, int fd, const TFileProgress& progress) {
    int64_t lines = 0;
    // Counting takes a whole pass, so the file is rewound before the values are read.
    if (!CountLines(fd, lines) || ::lseek(fd, 0, SEEK_SET) != 0) return TFileStatus::ReadError;
    if (lines > TDataStore::MaxLoadCount) return TFileStatus::TooLarge;
    Report(progress.SetMax, lines);
    // Only take and the carry check set BadText; any other way the loader fails stays ReadError.
    TFileStatus failure = TFileStatus::ReadError;
    const TLoadStatus loaded = store.Load(lines, [&](TStoreFiller& filler) {
        std::unique_ptr<char[]> buffer(new char[TextChunkBytes]);
        std::string carry;  // a line split across two reads
        float* out = filler.Data();
        int64_t count = 0;
        // Every line meets the same length rule here, whether it came whole from one
        // read or was pieced together across two.
        auto take = [&](const char* first, const char* last) {
            // The CR is dropped here so CR LF and bare LF files parse alike, and the length rule
            // ignores it.
            if (last > first && last[-1] == '\r') --last;
            float v;
            // This check comes before the store is written, so out never receives more than lines
            // values.
            if (count >= lines) return false;  // the file grew since it was counted
            if (std::size_t(last - first) > MaxTextLineLength || !ParseValueText(first, last, v)) {
                failure = TFileStatus::BadText;
                return false;
            }
            out[count++] = v;
            return true;
        };
        for (;;) {
            bool error = false;
            const std::size_t got = ReadAll(fd, buffer.get(), TextChunkBytes, error);
            if (error) return false;
            const char* p = buffer.get();
            const char* end = p + got;
            while (p < end) {
                const char* nl =
                    static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
                if (!nl) {
                    carry.append(p, end);
                    // Already too long for take (a CR of its own aside): stop before a
                    // file without newlines is gathered whole.
                    if (carry.size() > MaxTextLineLength + 1) {
                        failure = TFileStatus::BadText;
                        return false;
                    }
                    break;
                }
                if (!carry.empty()) {
                    carry.append(p, nl);
                    if (!take(carry.data(), carry.data() + carry.size())) return false;
                    carry.clear();
                } else if (!take(p, nl)) {
                    return false;
                }
                p = nl + 1;
            }
            filler.Filled(count);
            if (got < TextChunkBytes) break;
        }
        // A last line without a newline is still in carry after the final read.
        if (!carry.empty() && !take(carry.data(), carry.data() + carry.size())) return false;
        // If the file shrank between the two passes, count ends below lines, and OpenText reports
        // the failure as ReadError.
        return count == lines;  // a shorter file changed while being read
    });
    if (loaded == TLoadStatus::NoMemory) return TFileStatus::NoMemory;
    if (loaded != TLoadStatus::Ok) return failure;
    Report(progress.SetPosition, lines);
    return TFileStatus::Ok;
}

}  // namespace

// For example, "BIN File(.bin)|*.bin|Text File(.txt)|*.txt" becomes "BIN File(.bin) (*.bin)" and
// "Text File(.txt) (*.txt)"; an unpaired trailing part is dropped.
QStringList NameFiltersFromPairs(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    return out;
}

int FilterIndexOf(const QStringList& nameFilters, const QString& selected) {
    const qsizetype i = nameFilters.indexOf(selected);
    // A selection not in the list falls back to 1, the binary filter.
    return i < 0 ? 1 : int(i) + 1;
}

TStorageFormat SaveFormatForFilter(int filterIndex) {
    switch (filterIndex) {
        case 2:
            return TStorageFormat::Txt;
        case 3:
            return TStorageFormat::Csv;
        case 4:
            return TStorageFormat::Wav;
        default:
            return TStorageFormat::Bin;
    }
}

TStorageFormat OpenFormatForFilter(int filterIndex) {
    return filterIndex == 2 ? TStorageFormat::Txt : TStorageFormat::Bin;
}

QString ExtensionOf(TStorageFormat format) {
    switch (format) {
        case TStorageFormat::Txt:
            return QStringLiteral(".txt");
        case TStorageFormat::Csv:
            return QStringLiteral(".csv");
        case TStorageFormat::Wav:
            return QStringLiteral(".wav");
        case TStorageFormat::Bin:
            break;
    }
    return QStringLiteral(".bin");
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot counts only when it lies after the last slash, so "d.x/data" with ".csv" becomes
    // "d.x/data.csv" rather than "d.csv".
    const qsizetype cut = dot > slash ? dot : fileName.size();
    return fileName.left(cut) + extension;
}

QString SaveFileNameFor(const QString& chosen, int filterIndex) {
    return ChangeFileExt(chosen, ExtensionOf(SaveFormatForFilter(filterIndex)));
}

QString SaveFailureText() { return MsgText[27]; }
QString OpenFailureText() { return MsgText[8]; }

TFileStatus SaveDataStore(const float* values, int64_t n, const QString& fileName,
                          TStorageFormat format, const TFileProgress& progress) {
    // WAV is handed over with n exactly as given; the clamp and the progress set-up below apply
    // only to the other formats.
    if (format == TStorageFormat::Wav) return ExportWav(values, n, fileName, progress);
    // A negative count is saved as an empty file.
    n = std::max<int64_t>(n, 0);
    Report(progress.SetMax, n);
    const int fd = OpenForWrite(fileName);
    if (fd < 0) return TFileStatus::CannotOpen;
    TFileStatus status;
    if (format == TStorageFormat::Bin) {
        status = SaveBin(values, n, fd);
        // The binary writer reports no per-chunk progress, so the bar is moved to the end only
        // when the save succeeds.
        if (status == TFileStatus::Ok) Report(progress.SetPosition, n);
    } else {
        status = SaveText(values, n, fd, format == TStorageFormat::Csv, progress);
    }
    return status;
}

TFileStatus OpenDataStore(TDataStore& store, const QString& fileName, TStorageFormat format,
                          const TFileProgress& progress) {
    // The old content goes first: whatever happens next, the store never keeps it.
    store.ClearDataStore();
    const int fd = OpenForRead(fileName);
    if (fd < 0) return TFileStatus::CannotOpen;
    const TFileStatus status = format == TStorageFormat::Txt ? OpenText(store, fd, progress)
                                                             : OpenBin(store, fd, progress);
    // The readers never close the descriptor, so it is closed here whatever they return.
    Close(fd);
    // A load that failed part-way may have filled some of the store, so the store is cleared
    // again.
    if (status != TFileStatus::Ok) store.ClearDataStore();
    return status;
}
