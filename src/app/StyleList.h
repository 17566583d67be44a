#pragma once
// The list behind the style chooser: the built-in look first, then every style sheet
// in the styles folder that names itself on its first line as "/* Style: NAME */".
// QtCore only, so it can be checked on a temporary folder without windows.

#include <QList>
#include <QString>

// Name of the built-in look; choosing it clears the application's style sheet.
inline const QString DefaultStyleName = QStringLiteral("Windows");

struct TStyleEntry {
    QString Name;
    QString FilePath;  // empty for the built-in look
    QString Sheet;     // the style sheet text; empty for the built-in look
};

// Style sheets above this size are not taken: a real one is a few kilobytes, and the
// whole file is held in memory once it is listed.
inline constexpr qint64 MaxStyleFileBytes = 4 * 1024 * 1024;

// The style name declared on the first line of a style sheet, or an empty text when the
// line is not a "/* Style: NAME */" header. A leading byte-order mark is ignored.
QString StyleNameFromHeader(const QString& sheet);

// "Windows", then the styles of every "*.qss" file (files only) in `folder`, in the
// order the folder listing returns them. A file that cannot be read, has no header,
// is too big or repeats a name already listed is left out without a message. A missing
// folder gives the built-in look alone.
QList<TStyleEntry> ReadStyleList(const QString& folder);
