// Writes the seed corpus of every harness into DIR/<harness>/: files written by the
// program's own writers, and the edge cases of each reader. Run after a format changes:
//   build/fuzz/fuzz_make_seeds fuzz/corpus
// Files of the same name are replaced; inputs added by hand (crashes found) are kept.

#include <QByteArray>
#include <QDir>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <vector>

#include "core/Global.h"
#include "link/ConnectionSettings.h"
#include "params/ParamFormat.h"
#include "scan/ScanConfig.h"
#include "scan/ScanTestSupport.h"
#include "sensor_emulator/ModbusCodec.h"
#include "storage/StorageFiles.h"

namespace {

// Corpus directory from the command line. It must be set before any seed function runs, since
// PathOf builds every path on it.
QString root;
// Counts unwritable files and failed writers. Any count above zero makes main return 1 after all
// seeds have been tried.
int failures = 0;

// Creates DIR/<harness> on each call, so no seed function needs to prepare its directory.
QString PathOf(const char* harness, const char* name) {
    const QString dir = root + u'/' + QLatin1String(harness);
    QDir().mkpath(dir);
    return dir + u'/' + QLatin1String(name);
}

void Put(const char* harness, const char* name, const QByteArray& bytes) {
    if (WriteWholeFile(PathOf(harness, name), bytes)) return;
    std::fprintf(stderr, "cannot write %s/%s\n", harness, name);
    ++failures;
}

void Expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "writer failed: %s\n", what);
    ++failures;
}

// --- the store files ---

const std::vector<float> Readings = {12.3f, -0.5f, 0.0f, 1e-6f, 123456.789f, 0.015625f, -12.3f};
// Values at the edges of float: NaN, both infinities, negative zero, the smallest subnormal and
// both extremes.
const std::vector<float> Specials = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     -0.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     FLT_MAX,
                                     -FLT_MAX};

// Past two summary blocks, so the charts' summary path runs; one NaN inside.
std::vector<float> Blocks() {
    // 600 values between 50 and 150 following a sine, with a NaN at index 300.
    std::vector<float> v(600);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = float(100 + 50 * std::sin(double(i) / 40));
    v[300] = std::numeric_limits<float>::quiet_NaN();
    return v;
}

void Save(const char* harness, const char* name, const std::vector<float>& values,
          TStorageFormat format) {
    // Any status other than Ok counts as a failure, reported under the file's name.
    Expect(SaveDataStore(values.data(), int64_t(values.size()), PathOf(harness, name), format) ==
               TFileStatus::Ok,
           name);
}

void StoreSeeds() {
    Save("store_bin", "readings.bin", Readings, TStorageFormat::Bin);
    Save("store_bin", "nan_inf_extremes.bin", Specials, TStorageFormat::Bin);
    Save("store_bin", "blocks.bin", Blocks(), TStorageFormat::Bin);
    // A zero-length file, written raw because a writer is not needed for it.
    Put("store_bin", "empty.bin", {});
    // Seven bytes: one whole 4-byte value and three bytes left over.
    Put("store_bin", "float_and_three_bytes.bin", QByteArray("\x00\x00\x80\x3f\x01\x02\x03", 7));

    Save("store_txt", "readings.txt", Readings, TStorageFormat::Txt);
    Save("store_txt", "nan_inf_extremes.txt", Specials, TStorageFormat::Txt);
    Save("store_txt", "blocks.txt", Blocks(), TStorageFormat::Txt);
    // The CSV writer's output goes into the text reader's corpus so the reader meets that layout
    // too.
    Save("store_txt", "readings_as_csv.txt", Readings, TStorageFormat::Csv);
    const struct {
        const char* Name;
        QByteArray Text;
    } texts[] = {
        {"empty.txt", {}},
        {"lf_only.txt", "1,5\n-2\n0,25\n"},
        {"no_final_newline.txt", "1,5\r\n-2"},
        {"point_separator.txt", "1.5\r\n"},
        {"blank_line.txt", "1,5\r\n\r\n2\r\n"},
        {"cr_alone.txt", "1,5\r2\r\n"},
        {"signs_and_blanks.txt", "+1\r\n -1\r\n1e5\r\n"},
        {"beyond_float.txt", "340282356779733661637539395458142568448\r\n"},
        {"float_max.txt", "340282346638528859811704183484516925440,00000\r\n"},
        {"tiny.txt", "0," + QByteArray(60, '0') + "1\r\n-0,00000\r\n"},
        {"long_zeros.txt", QByteArray(300, '0') + ",5\r\n"},
        {"lowercase_nan.txt", "nan\r\ninf\r\n"},
        {"nul_byte.txt", QByteArray("1,5\0\r\n", 6)},
    };
    // Hand-written texts for separators, line endings, signs, overlong numbers, NaN spellings and
    // an embedded NUL.
    for (const auto& t : texts) Put("store_txt", t.Name, t.Text);
}

// --- the settings files ---

QByteArray WordBytes(std::initializer_list<int> words) {
    // Each value becomes a little-endian 16-bit word: 1000 is written as 0xE8, 0x03.
    QByteArray out;
    for (int w : words) {
        out.append(char(w & 0xFF));
        out.append(char((w >> 8) & 0xFF));
    }
    return out;
}

void ConnectionSeeds() {
    Expect(WriteDefaultConnectionFile(PathOf("connection_cfg", "default.cfg")), "default.cfg");
    // What scripts/run.sh writes for the emulator.
    const QByteArray emulator = WordBytes({0, 7, 0, 0, 0, 1000, 1, 127, 0, 0, 1, 1502, 1});
    Put("connection_cfg", "emulator.cfg", emulator);
    // 13 words make 26 bytes, so taking 25 cuts the last byte in half.
    Put("connection_cfg", "one_byte_short.cfg", emulator.left(25));
    Put("connection_cfg", "empty.cfg", {});
    Put("connection_cfg", "trailing_bytes.cfg", emulator + "\x01\x02\x03");
    // Same layout as the emulator file with other field values, written as raw words.
    Put("connection_cfg", "speed_past_list.cfg",
        WordBytes({5, 11, 0, 0, 0, 1000, 1, 192, 168, 1, 103, 502, 0}));
    Put("connection_cfg", "octet_256.cfg",
        WordBytes({5, 7, 2, 2, 2, 65535, 247, 256, 168, 1, 103, 65535, 7}));
}

void ScanSeeds() {
    Expect(WriteScanConfigFile(PathOf("scan_cfg", "default.cfg"), TScanConfig{}), "default.cfg");
    Expect(WriteScanConfigFile(PathOf("scan_cfg", "every_field_set.cfg"), OtherScanConfig()),
           "every_field_set.cfg");
    TScanConfig extremes;
    extremes.PulsesPerMm = std::numeric_limits<double>::quiet_NaN();
    extremes.YStep = std::numeric_limits<double>::denorm_min();
    extremes.LengthX = DBL_MAX;
    extremes.LengthY = -std::numeric_limits<double>::infinity();
    extremes.NcFileExt.clear();
    Expect(WriteScanConfigFile(PathOf("scan_cfg", "extremes.cfg"), extremes), "extremes.cfg");

    // Read back from the writer's own output, so each damaged file below starts from real bytes.
    // default.cfg must therefore be written first.
    const QByteArray bytes = ReadWholeFile(PathOf("scan_cfg", "default.cfg"));
    // One byte shorter and one byte longer than ScanConfigSize test both size checks.
    Put("scan_cfg", "one_byte_short.cfg", bytes.left(ScanConfigSize - 1));
    Put("scan_cfg", "one_byte_long.cfg", bytes + '\x7f');
    QByteArray axis = bytes;
    // Byte 42 is set to AxisLetterCount. Byte 46 is set to 200 below.
    axis[42] = char(AxisLetterCount);
    Put("scan_cfg", "axis_past_list.cfg", axis);
    QByteArray ext = bytes;
    ext[46] = char(200);
    Put("scan_cfg", "extension_length_200.cfg", ext);
    Put("scan_cfg", "empty.cfg", {});
}

// --- typed text ---

void NumberSeeds() {
    const struct {
        const char* Name;
        QByteArray Text;
    } texts[] = {
        {"comma.txt", "12,5"},
        {"point.txt", "-0.5"},
        {"lead_sep.txt", ",5"},
        {"trail_sep.txt", "5."},
        {"exponent.txt", "1e5"},
        {"two_signs.txt", "--1"},
        {"minus.txt", "-"},
        {"two_seps.txt", "1,2.3"},
        {"blank.txt", " 1"},
        {"plus.txt", "+1"},
        {"minus_zero.txt", "-0"},
        {"empty.txt", ""},
        {"huge.txt", "1" + QByteArray(400, '0')},
        {"tiny.txt", "0," + QByteArray(400, '0') + "1"},
        {"subnormal.txt", "0," + QByteArray(310, '0') + "5"},
    };
    // Each text gets a leading zero byte, while the raw UTF-16 seeds below lead with 1.
    for (const auto& t : texts) Put("number_parser", t.Name, '\0' + t.Text);
    // Raw UTF-16: full-width digits, an Arabic-Indic digit, a lone surrogate.
    Put("number_parser", "utf16_lookalikes.bin", QByteArray("\x01\x11\xff\x0c\x00\x32\x00", 7));
    Put("number_parser", "utf16_arabic_digit.bin", QByteArray("\x01\x61\x06", 3));
    Put("number_parser", "utf16_surrogate.bin", QByteArray("\x01\x31\x00\x00\xd8", 5));
}

void EditSeeds() {
    TMasMenuPar menus;
    BuildMenus(menus);
    // Menu 0 holds every register: each row with its shown value typed back, item 0 and
    // the spin values of the word.
    const TMasPar& all = menus[0].Par;
    // For each register in menu 0, the seed holds 0, the row index, the row's Max low byte first,
    // 0, 0, and Max high byte first, then Max as FormatParValue shows it.
    for (int i = 0; i < all.size(); ++i) {
        const TPar& par = all[i];
        const uint16_t current = par.Max;
        QByteArray b;
        b.append(char(0)).append(char(i)).append(char(current & 0xFF)).append(char(current >> 8));
        b.append(char(0)).append(char(0)).append(char(current >> 8)).append(char(current & 0xFF));
        b.append(FormatParValue(current, par, false).toUtf8());
        // Files are named by register address, so two rows with one address would leave only the
        // last.
        Put("edit_value", QStringLiteral("row_%1.bin").arg(par.Adr).toLatin1().constData(), b);
    }
    Put("edit_value", "placeholder_no_item.bin", QByteArray("\x00\x01\x00\x00\x06\x00\x00\x00", 8));
    // The same eight leading bytes as a row seed, followed by typed text.
    Put("edit_value", "out_of_range.bin",
        QByteArray("\x00\x05\x00\x00\x00\x00\x00\x00", 8) + "99999");
}

// --- the emulator's requests ---

using sensorsim::Bytes;

// Reads as the harness takes them: length, pause in ms, bytes.
QByteArray Reads(uint8_t mode, std::initializer_list<std::pair<int, Bytes>> reads) {
    // One mode byte, then for each read a length byte, a pause byte and the bytes. Lengths and
    // pauses above 255 would wrap in char, so every read here stays shorter.
    QByteArray out(1, char(mode));
    for (const auto& [pause, bytes] : reads) {
        out.append(char(bytes.size())).append(char(pause));
        out.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }
    return out;
}

void EmulatorSeeds() {
    using namespace sensorsim;
    const Bytes read = {FnReadHolding, 0, 0, 0, 73};
    const Bytes ring = {FnReadHolding, 0x9C, 0x27, 0, 125};
    const Bytes write = {FnWriteSingle, 0, 21, 0, 50};
    const Bytes unlock = {FnWriteSingle, 0, 16, 0, 5};
    const Bytes writeMac = {FnWriteMultiple, 0, 58, 0, 2, 4, 0x12, 0x34, 0x56, 0x78};
    const Bytes reset = {FnWriteSingle, 0, 16, 0, 2};
    const Bytes inputRegs = {0x04, 0, 0, 0, 1};

    // Two RTU frames back to back, arriving in one read.
    Bytes twoFrames = MakeRtuFrame(1, read);
    const Bytes second = MakeRtuFrame(1, write);
    twoFrames.insert(twoFrames.end(), second.begin(), second.end());
    Bytes badCrc = MakeRtuFrame(1, read);
    // Flipping every bit of the last byte spoils the frame's check. A valid frame follows after a
    // 100 ms pause.
    badCrc.back() ^= 0xFF;
    // Cuts the two-frame stream after three bytes, so the first frame arrives across two reads.
    const Bytes head(twoFrames.begin(), twoFrames.begin() + 3);
    const Bytes tail(twoFrames.begin() + 3, twoFrames.end());
    Put("emulator_request", "rtu_session.bin",
        Reads(0, {{0, MakeRtuFrame(1, read)},
                  {5, MakeRtuFrame(1, unlock)},
                  {5, MakeRtuFrame(1, writeMac)},
                  {5, MakeRtuFrame(1, reset)},
                  {200, MakeRtuFrame(1, ring)}}));
    Put("emulator_request", "rtu_split_reads.bin", Reads(0, {{0, head}, {1, tail}}));
    Put("emulator_request", "rtu_bad_crc_then_frame.bin",
        Reads(0, {{0, badCrc}, {100, MakeRtuFrame(1, write)}}));
    Put("emulator_request", "rtu_unknown_function.bin",
        Reads(0, {{0, MakeRtuFrame(1, inputRegs)},
                  {0, MakeRtuFrame(1, {0x2B, 0x0E, 1, 0})},
                  {100, MakeRtuFrame(0, write)}}));

    // Transaction ids climb from 1, and the last frame uses id 0xFFFF and unit 255.
    Put("emulator_request", "tcp_session.bin",
        Reads(1, {{0, MakeTcpFrame(1, 1, read)},
                  {5, MakeTcpFrame(2, 1, unlock)},
                  {5, MakeTcpFrame(3, 1, writeMac)},
                  {200, MakeTcpFrame(0xFFFF, 255, ring)}}));
    Bytes broken = MakeTcpFrame(1, 1, read);
    broken[2] = 1;  // protocol 256
    Put("emulator_request", "tcp_bad_protocol.bin", Reads(1, {{0, broken}}));
    Bytes tcpTwo = MakeTcpFrame(7, 1, read);
    const Bytes tcpSecond = MakeTcpFrame(8, 1, writeMac);
    tcpTwo.insert(tcpTwo.end(), tcpSecond.begin(), tcpSecond.end());
    // Two TCP frames cut after nine bytes, so the first frame arrives across two reads.
    Put("emulator_request", "tcp_split_reads.bin",
        Reads(1, {{0, Bytes(tcpTwo.begin(), tcpTwo.begin() + 9)},
                  {0, Bytes(tcpTwo.begin() + 9, tcpTwo.end())}}));

    for (const auto& [name, pdu] : {std::pair{"pdu_read.bin", read},
                                    {"pdu_write_multiple.bin", writeMac},
                                    {"pdu_input_registers.bin", inputRegs}}) {
        // Mode 2 feeds a bare PDU with no RTU or TCP framing. pdu_empty carries the mode byte
        // alone.
        QByteArray b(1, char(2));
        b.append(reinterpret_cast<const char*>(pdu.data()), qsizetype(pdu.size()));
        Put("emulator_request", name, b);
    }
    Put("emulator_request", "pdu_empty.bin", QByteArray(1, char(2)));
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument count other than one prints usage and returns 2 without writing anything.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);
    StoreSeeds();
    ConnectionSeeds();
    ScanSeeds();
    NumberSeeds();
    EditSeeds();
    EmulatorSeeds();
    // Zero only when every seed file was written and every writer succeeded.
    return failures == 0 ? 0 : 1;
}
