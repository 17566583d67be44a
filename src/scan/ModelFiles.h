#pragma once
// The 3D model files: the program's own point format .srs (read and written), the ASC
// point list (written) and what the open and save dialogs need; binary STL is in
// StlFile.h. The functions return a status; ShowModelFileStatus is the one place that
// turns a status into the user's message. Every write goes to a temporary file beside
// the target that replaces it only when complete, so a failed save leaves the old file
// (or none), never half a model.
//
// .srs  12-byte records of three little-endian 32-bit floats X, Y, Z; each line's points
//       followed by the separator record (5555555.0 three times); no header, no count.
// .asc  per point "X<TAB>Y<TAB>Z<CR><LF>" with six decimals and "."; X and Y first
//       rounded to five decimals; no-data points left out.

#include <QString>
#include <cstdint>
#include <functional>

#include "plugins/PluginTypes.h"

enum class TModelFileStatus {
    Ok,
    NothingToSave,  // an empty model: no file is made
    WriteError,     // the file could not be made, written or put in place
    ReadError,      // missing, unreadable, cut off or damaged
    TextStl,        // an STL in the text form
    NoMemory,       // the model read does not fit in memory
    Stopped,        // the receiver of an STL's triangles refused more (it reports itself)
};

// The message for a status (empty for Ok and Stopped).
QString ModelFileMessage(TModelFileStatus status);
// Shows that message: a plain message for memory, a warning box for the rest.
void ShowModelFileStatus(TModelFileStatus status);
// "Внимание!\rstl файлы доступны только для просмотра", shown after the first STL read.
QString StlViewOnlyText();
// The stage text while a file is read.
QString LoadingDataText();

// The progress bar: its maximum, then positions. The window lets its events run in
// SetPosition. Either may be empty.
struct TModelProgress {
    std::function<void(int64_t)> SetMax;
    std::function<void(int64_t)> SetPosition;
};

// The dialogs' filters (name|pattern|...), exactly as the program shows them.
extern const QString OpenModelFilter;  // SRS, STL
extern const QString SaveModelFilter;  // SRS, STL, ASC

enum class TModelFormat { Srs = 1, Stl = 2, Asc = 3 };
// 1-based filter index of the open dialog / save dialog; anything else is .srs.
TModelFormat OpenModelFormat(int filterIndex);
TModelFormat SaveModelFormat(int filterIndex);
// ".srs", ".stl", ".asc".
QString ModelExtension(TModelFormat format);
// The name a save writes: the chosen name with its extension (from the last "." of the
// last path component) replaced by, or given, the format's.
QString ModelSaveFileName(const QString& chosen, TModelFormat format);

// The record that ends every line of an .srs file.
inline constexpr float SrsSeparator = 5555555.0f;

// Writes `lines` as .srs. NothingToSave for an empty set (no file). Progress runs over
// the lines (maximum: lines - 1).
TModelFileStatus WriteSrs(const QString& fileName, const T3DXYField& lines,
                          const TModelProgress& progress = {});
// WriteSrs that shows its failure; an empty set is reported only with `reportEmpty`
// (the scan's backup file stays silent). True when the file was written.
bool SaveSrs(const QString& fileName, const T3DXYField& lines, bool reportEmpty,
             const TModelProgress& progress = {});

// Appends the lines of an .srs file to `lines`; a line ends at its separator, so points
// after the last separator are dropped and two separators in a row give an empty line.
// 1 to 3 bytes after the last whole record are ignored; 4 to 11 are a cut-off record:
// ReadError after every whole record was read. A file without one whole record is a
// ReadError too. On any failure the lines read so far stay. Progress runs over the
// file's 4-byte units and moves at line ends.
TModelFileStatus ReadSrs(const QString& fileName, T3DXYField& lines,
                         const TModelProgress& progress = {});

// Writes the points of `lines` as ASC, line by line, each line up to the length of the
// first; points whose Z is NoDataZ are left out. NothingToSave for an empty set.
// Progress runs from 0 to 100 over the lines.
TModelFileStatus WriteAsc(const QString& fileName, const T3DXYField& lines,
                          const TModelProgress& progress = {});
