#pragma once
// The data-store files: raw binary (.bin, saved and opened), text (.txt, saved and
// opened), CSV (.csv) and WAV (.wav), plus the rules of the save and open dialogs.
// The window handlers run the dialogs, call these and show the message that goes
// with a failure (SaveFailureText / OpenFailureText).
//
// .bin  the values as little-endian IEEE 754 floats, nothing else.
// .txt  per value: "0.00000" with ",", CR LF ("-12,30000\r\n").
// .csv  per value: index ";" value ";" CR LF ("0;12,34567;\r\n").
// .wav  16-bit mono PCM at 10000 samples/s; see ExportWav.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "storage/DataStore.h"

enum class TStorageFormat { Bin = 1, Txt = 2, Csv = 3, Wav = 4 };

// The text files are written and read in chunks of this many bytes; a line may
// straddle two chunks.
inline constexpr std::size_t TextChunkBytes = std::size_t(4) << 20;
// The longest .txt line that is read as a value, its CR LF not counted: far beyond any
// value's text (a number padded with thousands of zeros still opens), yet it bounds what
// a file without line ends makes the reader gather.
inline constexpr std::size_t MaxTextLineLength = 65536;

// The dialogs' filters as written for the program (name|pattern|...), the save
// dialog's default extension, and the same filters as Qt file-dialog name filters.
extern const QString SaveDataStorageFilter;
extern const QString OpenDataStorageFilter;
extern const QString SaveDataStorageDefaultExt;  // "csv"
QStringList NameFiltersFromPairs(const QString& filter);

// 1-based index of `selected` in the name filters; 1 when it is not among them.
int FilterIndexOf(const QStringList& nameFilters, const QString& selected);
// Filter 1 binary, 2 text, 3 CSV, 4 WAV; anything else binary, as the first filter.
TStorageFormat SaveFormatForFilter(int filterIndex);
// Filter 1 binary, 2 text; anything else binary.
TStorageFormat OpenFormatForFilter(int filterIndex);
// ".bin", ".txt", ".csv", ".wav".
QString ExtensionOf(TStorageFormat format);
// Replaces the extension of the last path component (from its last ".") or appends
// one when it has none: ChangeFileExt("d/data.txt", ".csv") = "d/data.csv".
QString ChangeFileExt(const QString& fileName, const QString& extension);
// The name the save writes: the chosen name with the extension of the chosen filter.
QString SaveFileNameFor(const QString& chosen, int filterIndex);

enum class TFileStatus {
    Ok,
    CannotOpen,  // the file could not be created or opened
    WriteError,  // disk full, write refused, late write error at close
    ReadError,   // read failure or a file that changed while being read
    BadText,     // a text line that does not convert
    TooLarge,    // more values than a store can count
    NoMemory,    // the store could not get the room for the file's values
};

// MsgText entry 27 for any save failure, entry 8 for any open failure.
QString SaveFailureText();
QString OpenFailureText();

// Progress of PB2: its maximum, then positions. Either may be empty.
struct TFileProgress {
    std::function<void(int64_t)> SetMax;
    std::function<void(int64_t)> SetPosition;
};

// Writes values[0 .. n-1] in the format (n is the caller's one snapshot of
// StoreCount). Text formats report the last line index written after each chunk of
// output rather than after every line.
TFileStatus SaveDataStore(const float* values, int64_t n, const QString& fileName,
                          TStorageFormat format, const TFileProgress& progress = {});

// Replaces the store's content by the file's values (.bin or .txt). Ends a running
// recording first. On any failure the store is left empty.
TFileStatus OpenDataStore(TDataStore& store, const QString& fileName, TStorageFormat format,
                          const TFileProgress& progress = {});

// WAV export (16-bit mono, 10000 samples/s, n - 1 samples). Scale and offset come
// from the values 0 .. n-10: their mean and range map onto ±32767, truncated toward
// zero and clamped; a constant range gives silence. Fewer than ten values leave
// that range empty, and such a record exports as silence of the same length: a valid
// file of max(n - 1, 0) zero samples. Non-finite values take no part in the mean or
// range and export as 0.
TFileStatus ExportWav(const float* values, int64_t n, const QString& fileName,
                      const TFileProgress& progress = {});
