/*
 * Lists the style sheets of a folder: ReadSheet reads each "*.qss" file under a size cap,
 * StyleNameFromHeader takes the name from its first line, and ReadStyleList keeps the named, not
 * yet listed ones after the built-in entry.
 */
#include "app/StyleList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

QString StyleNameFromHeader(const QString& sheet) {
    QStringView text(sheet);
    if (text.startsWith(QChar(0xFEFF))) text = text.mid(1);
    const qsizetype lineEnd = text.indexOf(u'\n');
    // Only the first line counts, or the whole text when there is no newline; trimming also drops
    // a carriage return left by CRLF line ends.
    QStringView line = (lineEnd < 0 ? text : text.left(lineEnd)).trimmed();

    if (!line.startsWith(u"/*") || !line.endsWith(u"*/") || line.size() < 4) return {};
    line = line.mid(2, line.size() - 4).trimmed();
    static constexpr QStringView key = u"Style:";
    if (!line.startsWith(key)) return {};
    return line.mid(key.size()).trimmed().toString();
}

namespace {

bool ReadSheet(const QString& path, QString& sheet) {
    QFile file(path);
    if (file.size() > MaxStyleFileBytes) return false;
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Reading one byte more than the cap refuses a file that grew past it after the size check
    // above.
    const QByteArray bytes = file.read(MaxStyleFileBytes + 1);
    if (bytes.size() > MaxStyleFileBytes || file.error() != QFileDevice::NoError) return false;
    sheet = QString::fromUtf8(bytes);
    return true;
}

}  // namespace

QList<TStyleEntry> ReadStyleList(const QString& folder) {
    // The built-in entry is listed first, so a sheet that names itself "Windows" counts as a
    // repeat and is skipped.
    QList<TStyleEntry> styles{{DefaultStyleName, {}, {}}};

    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return styles;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.qss")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& info : files) {
        QString sheet;
        if (!ReadSheet(info.filePath(), sheet)) continue;
        const QString name = StyleNameFromHeader(sheet);
        if (name.isEmpty()) continue;
        const bool known = std::any_of(styles.cbegin(), styles.cend(),
                                       [&](const TStyleEntry& s) { return s.Name == name; });
        if (known) continue;
        styles.append({name, info.filePath(), sheet});
    }
    return styles;
}
