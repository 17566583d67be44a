#pragma once
// Shared by the model file tests: line sets from plain lists, a scratch folder, and
// the readers nobody here wrote (numpy-stl, numpy.loadtxt, admesh) run as processes.

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "plugins/PluginTypes.h"
#include "scan/ModelFiles.h"

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

using PlainLines = std::vector<std::vector<T3DPoint>>;

inline T3DXYField Field(const PlainLines& lines) {
    T3DXYField out(int64_t(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const T3DPoint& p : lines[i]) out[int64_t(i)].push_back(p);
    return out;
}

inline PlainLines Plain(const T3DXYField& field) {
    PlainLines out;
    for (const T3DXField& line : field) out.emplace_back(line.begin(), line.end());
    return out;
}

// L lines of M points at X = j / 2, Y = i, with a height that varies in both directions.
inline T3DXYField WavyGrid(int l, int m) {
    PlainLines lines(l);
    for (int i = 0; i < l; ++i)
        for (int j = 0; j < m; ++j)
            lines[i].push_back({float(j) * 0.5f, float(i), float((i * 7 + j * 3) % 5) * 0.25f});
    return Field(lines);
}

// A scratch folder for one test, removed with it.
struct ScratchDir {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/sondrel-modelfiles-XXXXXX")};
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// Runs a program; its standard output, or an empty text with `ok` false.
inline QString RunProgram(const QString& program, const QStringList& args, bool& ok) {
    QProcess p;
    p.start(program, args);
    ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (!ok) return QString::fromUtf8(p.readAllStandardError());
    return out;
}

// The rows ModelFileReaders.py prints for a file ("stl" or "asc"): its first line is the
// row count, checked here.
inline std::vector<std::vector<double>> ForeignRows(const char* kind, const QString& path,
                                                     QString& failure) {
    bool ok = false;
    const QString out = RunProgram(QStringLiteral(SYSTEM_PYTHON3),
                                   {QStringLiteral(MODEL_FILE_READERS), QLatin1String(kind), path}, ok);
    std::vector<std::vector<double>> rows;
    if (!ok) {
        failure = out;
        return rows;
    }
    QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    const qsizetype count = lines.isEmpty() ? -1 : lines.takeFirst().toLongLong();
    for (const QString& line : lines) {
        std::vector<double> row;
        for (const QString& field : line.split(u' ')) {
            const std::string text = field.toStdString();
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            row.push_back(v);
        }
        rows.push_back(row);
    }
    if (count != qsizetype(rows.size())) failure = QStringLiteral("row count differs: ") + out;
    return rows;
}
