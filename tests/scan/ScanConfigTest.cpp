// ConfigScan.cfg: the 57 bytes of the defaults, every field back as written, and the
// files the reader refuses.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "ScanTestSupport.h"
#include "scan/ScanConfig.h"

namespace {

TEST(ScanConfig, DefaultsAreTheDocumentedBytes) {
    // clang-format off
    const QByteArray expected = QByteArray::fromHex(
        "0000000000408f400000"  // 1000.0 + filler
        "2c01"                  // 300
        "333333333333d33f0000"  // 0.3
        "00000000000059400000"  // 100.0
        "00000000000059400000"  // 100.0
        "00" "01"               // axes X, Y
        "8813"                  // 5000
        "026e6300"              // "nc"
        "01" "00"               // expanded, DIR/STEP
        "00" "00" "01"          // invert X, Y, Z
        "0000");                // style 0
    // clang-format on
    ASSERT_EQ(expected.size(), ScanConfigSize);
    // A default TScanConfig must encode to exactly these 57 bytes, field by field in the order
    // listed above.
    EXPECT_EQ(ConfigBytes(TScanConfig{}), expected);
}

TEST(ScanConfig, EveryFieldReadsBackAsWritten) {
    for (const TScanConfig& c : {TScanConfig{}, OtherScanConfig()}) {
        TScanConfig back;
        // Cleared first, so a decoded extension cannot pass just by matching the default already
        // held.
        back.NcFileExt.clear();
        ASSERT_TRUE(DecodeScanConfig(ConfigBytes(c), back));
        EXPECT_EQ(back, c);
    }
}

TEST(ScanConfig, ReaderRulesForUnusualBytes) {
    const QByteArray good = ConfigBytes(OtherScanConfig());
    // Offsets follow the layout above: 42 and 43 are the axes, 46 the extension's length byte, 51
    // the control signal, 8 a filler byte.
    struct Case {
        const char* name;
        int offset;  // -1: cut the file to 56 bytes
        uint8_t value;
        bool accepted;
        QString ext;  // expected extension when accepted
    } cases[] = {
        {"one byte short", -1, 0, false, {}},
        {"X axis past the list", 42, 6, false, {}},
        {"Y axis with no selection", 43, 255, false, {}},
        {"control signal past the list", 51, 2, false, {}},
        {"filler bytes carry nothing", 8, 0xAB, true, QStringLiteral("txt")},
        {"length byte 4 gives the 3 stored", 46, 4, true, QStringLiteral("txt")},
        {"shorter length byte", 46, 1, true, QStringLiteral("t")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        if (c.offset < 0)
            bytes.chop(1);
        else
            bytes[c.offset] = char(c.value);
        TScanConfig out;
        // A copy of the untouched config, to show a refused file changes nothing.
        const TScanConfig before = out;
        ASSERT_EQ(DecodeScanConfig(bytes, out), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(out, before);
            continue;
        }
        // Accepted cases must match the good config except for the extension, which a length byte
        // over 3 cuts to 3 and a smaller one shortens.
        TScanConfig expected = OtherScanConfig();
        expected.NcFileExt = c.ext;
        EXPECT_EQ(out, expected);
    }
}

TEST(ScanConfig, ExtensionFieldHoldsThreeSingleByteCharacters) {
    TScanConfig c;
    c.NcFileExt = QStringLiteral("ncxy");
    // A length byte, then the first three characters; a fourth is dropped.
    EXPECT_EQ(ConfigBytes(c).mid(46, 4), QByteArray("\x03ncx", 4));
    c.NcFileExt = QStringLiteral("ñ") + QStringLiteral("ж");
    // ñ fits one byte and is stored as 0xF1, ж has no single-byte form and becomes '?', and the
    // unused third byte is zero.
    EXPECT_EQ(ConfigBytes(c).mid(46, 4), QByteArray("\x02\xF1?\x00", 4));
}

TEST(ScanConfig, FilesAreWrittenWholeAndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder named here does not exist yet.
    const QString path = ScanConfigFilePath(dir.path() + QStringLiteral("/Config/"));
    TScanConfig out;
    EXPECT_FALSE(ReadScanConfigFile(path, out));  // neither folder nor file yet

    ASSERT_TRUE(WriteScanConfigFile(path, OtherScanConfig()));  // makes the folder
    EXPECT_EQ(ReadWholeFile(path), ConfigBytes(OtherScanConfig()));
    ASSERT_TRUE(ReadScanConfigFile(path, out));
    EXPECT_EQ(out, OtherScanConfig());

    // A file cut to 30 bytes is refused and leaves the config as it was.
    ASSERT_TRUE(WriteWholeFile(path, ConfigBytes(OtherScanConfig()).left(30)));
    out = TScanConfig{};
    EXPECT_FALSE(ReadScanConfigFile(path, out));
    EXPECT_EQ(out, TScanConfig{});

    // A folder that cannot be made: the name is taken by a file.
    EXPECT_FALSE(
        WriteScanConfigFile(path + QStringLiteral("/Config/ConfigScan.cfg"), TScanConfig{}));
}

}  // namespace
