/*
 * Turns the argument list into SimOptions. Each argument is looked up by name in a static table
 * whose rows give its kind (flag, integer, real number or text), its allowed range and a setter.
 * Its value is parsed and range-checked before the setter runs. Then, unless --help was seen,
 * options that only make sense together are checked against each other, and the CNC settings go to
 * CheckCncSettings. The first problem ends parsing with a one-line error; Fail builds a fresh
 * result, so a failed parse carries default options, never half-applied ones.
 */
#include "sensor_emulator/SimOptions.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <sstream>

namespace sensorsim {

namespace {

// Flag rows take no value and their setter gets an empty string and 0; Integer and Real rows are
// checked against Min..Max; Text rows only have to be non-empty, plus the special checks in
// ParseOptions.
enum class Kind { Flag, Integer, Real, Text };

struct OptionRow {
    const char* Name;
    Kind Type;
    double Min;
    double Max;
    // Called only after ParseOptions has validated the value: the string is the raw text, the
    // double the parsed number (0 for flags and text).
    std::function<void(SimOptions&, const std::string&, double)> Apply;
};

// Bounds for the two sample clock rates, --base-clock-hz and --sync-hz.
constexpr double MinRateHz = 0.001;
constexpr double MaxRateHz = 1e9;

// "unit", "protocol" or "length=N" (N 0..65535); false for anything else.
bool ParseMalformation(const std::string& text, FaultSettings& f) {
    if (text == "unit") {
        f.Malformed = Malformation::Unit;
        return true;
    }
    if (text == "protocol") {
        f.Malformed = Malformation::Protocol;
        return true;
    }
    static const std::string lengthPrefix = "length=";
    // rfind with position 0 is a prefix test: it matches only at the start, so "xlength=5" is
    // refused.
    if (text.rfind(lengthPrefix, 0) != 0) return false;
    const char* begin = text.data() + lengthPrefix.size();
    const char* end = text.data() + text.size();
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // "length=" with nothing after it, a sign, trailing characters or a value above 65535 are all
    // refused; "length=070" reads as 70 in decimal.
    if (begin == end || ec != std::errc() || ptr != end || value > 0xFFFF) return false;
    f.Malformed = Malformation::Length;
    f.BadLength = static_cast<uint16_t>(value);
    return true;
}

// Built once on first use, as a function-local static. Names must stay unique: the lookup in
// ParseOptions keeps the last row whose name matches. Min and Max are ignored for Flag and Text
// rows.
const std::vector<OptionRow>& Table() {
    using K = Kind;
    static const std::vector<OptionRow> rows = {
        {"--tcp-port", K::Integer, 0, 65535,
         [](SimOptions& o, auto&, double v) { o.TcpPort = int(v); }},
        {"--no-tcp", K::Flag, 0, 0, [](SimOptions& o, auto&, double) { o.Tcp = false; }},
        {"--rtu", K::Flag, 0, 0, [](SimOptions& o, auto&, double) { o.Rtu = true; }},
        {"--link-dir", K::Text, 0, 0, [](SimOptions& o, auto& s, double) { o.LinkDir = s; }},
        {"--com", K::Integer, 1, 255, [](SimOptions& o, auto&, double v) { o.Com = int(v); }},
        {"--slave", K::Integer, 1, 247, [](SimOptions& o, auto&, double v) { o.Slave = int(v); }},
        {"--base-clock-hz", K::Real, MinRateHz, MaxRateHz,
         [](SimOptions& o, auto&, double v) { o.Clocks.BaseClockHz = v; }},
        {"--sync-hz", K::Real, MinRateHz, MaxRateHz,
         [](SimOptions& o, auto&, double v) { o.Clocks.SyncHz = v; }},
        {"--delay-ms", K::Integer, 0, 600000,
         [](SimOptions& o, auto&, double v) { o.Faults.DelayMs = int(v); }},
        {"--delay-every", K::Integer, 1, INT_MAX,
         [](SimOptions& o, auto&, double v) { o.Faults.DelayEvery = int(v); }},
        {"--drop-every", K::Integer, 1, INT_MAX,
         [](SimOptions& o, auto&, double v) { o.Faults.DropEvery = int(v); }},
        {"--corrupt-every", K::Integer, 1, INT_MAX,
         [](SimOptions& o, auto&, double v) { o.Faults.CorruptEvery = int(v); }},
        {"--malformed", K::Text, 0, 0,
         [](SimOptions& o, auto& s, double) { ParseMalformation(s, o.Faults); }},
        {"--malformed-every", K::Integer, 1, INT_MAX,
         [](SimOptions& o, auto&, double v) { o.Faults.MalformedEvery = int(v); }},
        {"--trickle-ms", K::Integer, 1, 600000,
         [](SimOptions& o, auto&, double v) { o.Faults.TrickleMs = int(v); }},
        {"--stall-at-ms", K::Integer, 0, INT_MAX,
         [](SimOptions& o, auto&, double v) { o.Faults.StallAtMs = int(v); }},
        {"--stall-ms", K::Integer, 1, 600000,
         [](SimOptions& o, auto&, double v) { o.Faults.StallMs = int(v); }},
        {"--disconnect-at-ms", K::Integer, 0, INT_MAX,
         [](SimOptions& o, auto&, double v) { o.Faults.DisconnectAtMs = int(v); }},
        {"--fault-origin", K::Text, 0, 0,
         [](SimOptions& o, auto& s, double) { o.Faults.FromReset = s == "reset"; }},
        {"--help", K::Flag, 0, 0, [](SimOptions& o, auto&, double) { o.Help = true; }},
        // The virtual CNC; text values are checked by CheckCncSettings.
        {"--cnc-program", K::Text, 0, 0, [](SimOptions& o, auto& s, double) { o.Cnc.Program = s; }},
        {"--cnc-axis", K::Text, 0, 0, [](SimOptions& o, auto& s, double) { o.Cnc.AxisX = s; }},
        {"--cnc-y-axis", K::Text, 0, 0, [](SimOptions& o, auto& s, double) { o.Cnc.AxisY = s; }},
        {"--cnc-pulses-per-mm", K::Real, 0.001, 1e6,
         [](SimOptions& o, auto&, double v) { o.Cnc.PulsesPerMm = v; }},
        {"--cnc-time-factor", K::Real, 0.001, 1e6,
         [](SimOptions& o, auto&, double v) { o.Cnc.TimeFactor = v; }},
        {"--cnc-surface", K::Text, 0, 0, [](SimOptions& o, auto& s, double) { o.Cnc.Surface = s; }},
        {"--cnc-reverse-x", K::Flag, 0, 0,
         [](SimOptions& o, auto&, double) { o.Cnc.ReverseX = true; }},
    };
    return rows;
}

// Plain decimal only: from_chars accepts a leading minus but no plus, no spaces and no fraction,
// so "1.5" fails at the dot. A number too large for long long fails with an out-of-range error.
// The range test happens in the caller, on the double.
bool ParseInteger(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (begin == end || ec != std::errc() || ptr != end) return false;
    value = static_cast<double>(v);
    return true;
}

// The general format takes "2500", "0.5" and "1e6" but no hex. isfinite refuses "inf" and "nan",
// which from_chars would otherwise parse.
bool ParseReal(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    return begin != end && ec == std::errc() && ptr == end && std::isfinite(value);
}

// Integer rows print their bounds as whole numbers; real rows go through a stream, which prints
// large bounds in exponent form.
std::string RangeText(const OptionRow& row) {
    if (row.Type == Kind::Integer)
        return "an integer in " + std::to_string(static_cast<long long>(row.Min)) + ".." +
               std::to_string(static_cast<long long>(row.Max));
    std::ostringstream s;
    s << "a number in " << row.Min << ".." << row.Max;
    return s.str();
}

ParseResult Fail(std::string error) {
    ParseResult r;
    r.Error = std::move(error);
    return r;
}

}  // namespace

// Arguments are taken left to right, and a later occurrence of an option overwrites an earlier
// one. A value taken from the next argument is used as it stands, even if it begins with "--", so
// "--link-dir --rtu" sets the directory to "--rtu".
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    SimOptions& o = result.Options;
    bool tcpPortGiven = false;
    bool delayEveryGiven = false;
    bool malformedEveryGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split at the first '='. "--tcp-port=0" gives name
        // "--tcp-port" and value "0"; "--tcp-port=" gives an empty value, which every kind then
        // refuses.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& r : Table())
            if (name == r.Name) row = &r;
        // The message quotes the whole argument, including any "=value" part.
        if (row == nullptr) return Fail("unknown option '" + args[i] + "'");
        if (row->Type == Kind::Flag) {
            // Even "--rtu=" with nothing after the '=' counts as a value and is refused.
            if (inlineValue) return Fail(name + " takes no value");
            row->Apply(o, value, 0);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) return Fail(name + " needs a value");
            value = args[++i];
        }
        double number = 0;
        // Example: "--delay-ms 1.5" fails in ParseInteger and reports "--delay-ms needs an integer
        // in 0..600000, got '1.5'"; "--slave 0" parses but falls below Min 1.
        if (row->Type == Kind::Integer || row->Type == Kind::Real) {
            const bool parsed =
                row->Type == Kind::Integer ? ParseInteger(value, number) : ParseReal(value, number);
            if (!parsed || number < row->Min || number > row->Max)
                return Fail(name + " needs " + RangeText(*row) + ", got '" + value + "'");
        } else if (value.empty()) {
            return Fail(name + " needs a value");
        } else if (name == "--fault-origin" && value != "start" && value != "reset") {
            return Fail("--fault-origin needs 'start' or 'reset', got '" + value + "'");
        } else if (FaultSettings probe; name == "--malformed" && !ParseMalformation(value, probe)) {
            return Fail("--malformed needs 'unit', 'protocol' or 'length=N' (N 0..65535), got '" +
                        value + "'");
        }
        row->Apply(o, value, number);
        // These three record that an option was actually given, since the checks after the loop
        // depend on that and not only on the stored values.
        tcpPortGiven |= name == "--tcp-port";
        delayEveryGiven |= name == "--delay-every";
        malformedEveryGiven |= name == "--malformed-every";
    }
    // --help skips the cross-checks, so it succeeds alongside otherwise conflicting options;
    // errors found inside the loop still fail.
    if (o.Help) {
        result.Ok = true;
        return result;
    }
    const FaultSettings& f = o.Faults;
    if (!o.Tcp && tcpPortGiven) return Fail("--tcp-port and --no-tcp exclude each other");
    if (!o.Tcp && !o.Rtu) return Fail("nothing to serve: --no-tcp needs --rtu");
    // Com is never 0 once given (its range is 1..255), so this requires both options or neither.
    if (o.LinkDir.empty() != (o.Com == 0)) return Fail("--link-dir and --com go together");
    if (!o.LinkDir.empty() && !o.Rtu) return Fail("--link-dir needs --rtu");
    if (delayEveryGiven && f.DelayMs == 0) return Fail("--delay-every needs --delay-ms");
    if (malformedEveryGiven && f.Malformed == Malformation::None)
        return Fail("--malformed-every needs --malformed");
    // The unit malformation works on both links; the protocol id and length field exist only in
    // TCP frames.
    if ((f.Malformed == Malformation::Protocol || f.Malformed == Malformation::Length) && !o.Tcp)
        return Fail("--malformed protocol and length=N need TCP");
    // Both stall options must be set or neither: a given start time is 0 or more, and a given
    // length is 1 or more.
    if ((f.StallAtMs >= 0) != (f.StallMs > 0))
        return Fail("--stall-at-ms and --stall-ms go together");
    if (f.DisconnectAtMs >= 0 && !o.Tcp) return Fail("--disconnect-at-ms needs TCP");

    // The virtual CNC.
    if (std::string cnc = CheckCncSettings(o.Cnc); !cnc.empty()) return Fail(cnc);

    result.Ok = true;
    return result;
}

// The ranges quoted here repeat the Min and Max of the rows in Table, so a changed bound has to be
// changed in both places.
std::string UsageText() {
    return "Usage: sondrel-sensor-sim [--tcp-port N] [--no-tcp] [--rtu] [--link-dir DIR --com N]\n"
           "                          [--slave N] [--base-clock-hz F] [--sync-hz F]\n"
           "                          [--cnc-program FILE [--cnc-axis L] [--cnc-y-axis L]\n"
           "                           [--cnc-pulses-per-mm P] [--cnc-time-factor K]\n"
           "                           [--cnc-surface plane|step|cap] [--cnc-reverse-x]]\n"
           "                          [--delay-ms M [--delay-every K]] [--drop-every K]\n"
           "                          [--corrupt-every K] [--trickle-ms M]\n"
           "                          [--malformed KIND [--malformed-every K]]\n"
           "                          [--stall-at-ms T --stall-ms D]\n"
           "                          [--disconnect-at-ms T] [--fault-origin start|reset]\n"
           "                          [--help]\n"
           "\n"
           "Emulates a DId laser distance sensor over Modbus TCP and Modbus RTU.\n"
           "\n"
           "  --tcp-port N       Modbus TCP on 127.0.0.1 port N (default 1502; 0 = any free port)\n"
           "  --no-tcp           no Modbus TCP\n"
           "  --rtu              Modbus RTU on a new pseudo-terminal; masters open its slave side\n"
           "  --link-dir DIR     with --com N: make the symbolic link DIR/COM<N> to that\n"
           "  --com N              pseudo-terminal (1..255), removed again on exit\n"
           "  --slave N          RTU slave address, 1..247 (default 1); TCP answers any unit\n"
           "\n"
           "Time buffering: until the first 16 := 2 the buffers hold a fixed pattern. 16 := 2\n"
           "with register 25 = 0 or 1 empties the ring of 40000 entries in registers\n"
           "100..40099 and fills it at F / (register 26 + 1) samples per second, F chosen by\n"
           "register 25; register 9 is the entry written next. Sample n (from 0) is written\n"
           "n / rate seconds after the reset; its value is SampleValue(n) of SampleSignal.h.\n"
           "  --base-clock-hz F  the internal generator, register 25 = 0 (default 10000)\n"
           "  --sync-hz F        the pulse rate on the SYNC input, register 25 = 1 (default 1000)\n"
           "                     F: a decimal number in 0.001..1e9\n"
           "\n"
           "Scanning: with a machine program, 16 := 2 with register 25 = 2 (STEP/DIR) or 13\n"
           "(encoder A/B with position) homes a virtual CNC and runs the program over a\n"
           "virtual surface; the sensor takes a reading every register 26 + 1 X pulses.\n"
           "  --cnc-program FILE G-code to run (G0/G1 moves, axis words X Y Z A B C, F in\n"
           "                     mm/min); a file it cannot run stops the emulator at start\n"
           "  --cnc-axis L       machine axis that carries the sensor along scan X (default X)\n"
           "  --cnc-y-axis L     machine axis that carries it along scan Y (default Y)\n"
           "  --cnc-pulses-per-mm P  X pulses per mm, 0.001..1e6 (default 1000)\n"
           "  --cnc-time-factor K    run K times faster than the feeds say, 0.001..1e6\n"
           "                     (default 1)\n"
           "  --cnc-surface S    the object scanned: plane (default), step or cap\n"
           "  --cnc-reverse-x    the sensor sees X reversed (DIR inverted, A/B swapped)\n"
           "\n"
           "Faults (deterministic; replies are counted from 1 over all links together):\n"
           "  --delay-ms M       send replies M ms late (0..600000) ...\n"
           "  --delay-every K      ... every K-th reply only (default 1)\n"
           "  --drop-every K     never send every K-th reply\n"
           "  --corrupt-every K  corrupt every K-th reply (RTU: CRC; TCP: transaction id)\n"
           "  --malformed KIND   send replies with a header a master must refuse, and with\n"
           "                     the data words of reads inverted ...\n"
           "                       unit       TCP unit id / RTU slave address of another device\n"
           "                       protocol   TCP protocol id 1 (TCP only)\n"
           "                       length=N   TCP length field N, 0..65535 (TCP only)\n"
           "  --malformed-every K  ... every K-th reply only (default 1)\n"
           "  --trickle-ms M     send every reply one byte at a time, M ms apart (1..600000)\n"
           "  --stall-at-ms T    from T ms after the origin ...\n"
           "  --stall-ms D         ... answer nothing for D ms (1..600000): requests on every\n"
           "                     link are read and discarded; the ring keeps filling\n"
           "  --disconnect-at-ms T  close every TCP connection once, T ms after the origin;\n"
           "                     the port keeps listening, so clients can connect again\n"
           "  --fault-origin O   what T counts from: 'start' of the emulator (default) or the\n"
           "                     first 'reset' of buffering (16 := 2)\n"
           "  --help             this text\n"
           "\n"
           "Once serving, standard output gets 'TCP <port>', 'RTU <pty path>' and 'READY'.\n"
           "SIGINT or SIGTERM ends the program with exit code 0; invalid options give exit\n"
           "code 2.\n";
}

}  // namespace sensorsim
