// The style chooser's list, read from a real temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/StyleList.h"

namespace {

// The ASSERT leaves only this helper, so a test that calls it carries on after a failed open.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList Names(const QList<TStyleEntry>& styles) {
    QStringList out;
    for (const auto& s : styles) out << s.Name;
    return out;
}

// Both a missing folder and an empty path give just the built-in entry. The same holds for a
// folder that exists but is empty, and that entry has neither a sheet nor a file.
TEST(FrameStyleList, MissingOrEmptyFolderHoldsOnlyTheBuiltInLook) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_EQ(Names(ReadStyleList(tmp.filePath("Styles"))), QStringList{"Windows"});
    EXPECT_EQ(Names(ReadStyleList(QString())), QStringList{"Windows"});
    ASSERT_TRUE(QDir(tmp.path()).mkdir("Styles"));
    const auto styles = ReadStyleList(tmp.filePath("Styles"));
    ASSERT_EQ(styles.size(), 1);
    EXPECT_EQ(styles[0].Name, "Windows");
    EXPECT_TRUE(styles[0].Sheet.isEmpty());
    EXPECT_TRUE(styles[0].FilePath.isEmpty());
}

// Only night.qss and b.qss count. The others fail for these reasons: noheader has no header, late
// has its header on the second line, empty has nothing, again repeats Paper, builtin clashes with
// Windows, other.css has the wrong extension, and folder.qss is a directory whose inner file is
// not read. That leaves three names, with Windows first.
TEST(FrameStyleList, ListsNamedStyleFilesAndSkipsTheRestSilently) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path();
    const QByteArray night = "/* Style: Night Shift */\nQWidget { color: red; }\n";
    WriteFile(dir + "/night.qss", night);
    // The name inside the file counts, not the file name; a BOM and CRLF are fine.
    WriteFile(dir + "/b.qss", "\xEF\xBB\xBF/* Style: Paper */\r\nQWidget { color: blue; }\r\n");
    WriteFile(dir + "/noheader.qss", "QWidget { color: green; }\n");
    WriteFile(dir + "/late.qss", "\n/* Style: Late */\n");
    WriteFile(dir + "/empty.qss", "");
    WriteFile(dir + "/again.qss", "/* Style: Paper */\n");      // name already listed
    WriteFile(dir + "/builtin.qss", "/* Style: Windows */\n");  // clashes with the default
    WriteFile(dir + "/other.css", "/* Style: Wrong Extension */\n");
    ASSERT_TRUE(QDir(dir).mkdir("folder.qss"));
    WriteFile(dir + "/folder.qss/inner.qss", "/* Style: Nested */\n");

    const auto styles = ReadStyleList(dir);
    const QStringList names = Names(styles);
    ASSERT_EQ(names.size(), 3) << names.join(", ").toStdString();
    EXPECT_EQ(names[0], "Windows");
    // Files follow in the folder listing's order, which the file system decides.
    EXPECT_TRUE(names.contains("Night Shift"));
    EXPECT_TRUE(names.contains("Paper"));
    for (const auto& s : styles) {
        if (s.Name == "Night Shift") {
            // The sheet is the whole file text, header included.
            EXPECT_EQ(s.Sheet, QString::fromUtf8(night));
            EXPECT_EQ(QFileInfo(s.FilePath).fileName(), "night.qss");
        }
    }
}

// The file is the header plus MaxStyleFileBytes spaces, so it passes the limit by the header's
// length. It is dropped even though its header is valid.
TEST(FrameStyleList, OversizedFileIsLeftOut) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QByteArray big = "/* Style: Huge */\n";
    big.append(QByteArray(MaxStyleFileBytes, ' '));
    WriteFile(tmp.filePath("huge.qss"), big);
    EXPECT_EQ(Names(ReadStyleList(tmp.path())), QStringList{"Windows"});
}

// Spaces around the comment and around the name are trimmed. "Style" must match in its exact case
// and inside a block comment. An empty or unclosed header gives an empty name, and the header must
// come before any other content.
TEST(FrameStyleList, HeaderParsing) {
    const struct {
        const char* sheet;
        const char* name;
    } cases[] = {
        {"/* Style: Dark */", "Dark"},
        {"/*Style:Dark*/\nQWidget{}", "Dark"},
        {"  /*   Style:   Two Words   */  \n", "Two Words"},
        {"\xEF\xBB\xBF/* Style: Bom */", "Bom"},
        {"/* Style: */", ""},
        {"/* style: lower */", ""},
        {"/* Theme: Dark */", ""},
        {"// Style: Dark", ""},
        {"/* Style: Unclosed", ""},
        {"", ""},
        {"QWidget {}\n/* Style: Second Line */", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StyleNameFromHeader(QString::fromUtf8(c.sheet)), QString::fromUtf8(c.name))
            << c.sheet;
    }
}

}  // namespace
