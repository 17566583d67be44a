#include "SimOptions.h"

#include <charconv>
#include <climits>
#include <functional>

namespace sensorsim {

namespace {

struct OptionRow {
    const char* Name;
    bool TakesValue;
    long long Min;
    long long Max;
    std::function<void(SimOptions&, const std::string&, long long)> Apply;
    bool Numeric = true;
};

const std::vector<OptionRow>& Table() {
    static const std::vector<OptionRow> rows = {
        {"--tcp-port", true, 0, 65535,
         [](SimOptions& o, auto&, long long v) { o.TcpPort = int(v); }},
        {"--no-tcp", false, 0, 0, [](SimOptions& o, auto&, long long) { o.Tcp = false; }},
        {"--rtu", false, 0, 0, [](SimOptions& o, auto&, long long) { o.Rtu = true; }},
        {"--link-dir", true, 0, 0, [](SimOptions& o, auto& s, long long) { o.LinkDir = s; }, false},
        {"--com", true, 1, 255, [](SimOptions& o, auto&, long long v) { o.Com = int(v); }},
        {"--slave", true, 1, 247, [](SimOptions& o, auto&, long long v) { o.Slave = int(v); }},
        {"--delay-ms", true, 0, 600000,
         [](SimOptions& o, auto&, long long v) { o.Faults.DelayMs = int(v); }},
        {"--delay-every", true, 1, INT_MAX,
         [](SimOptions& o, auto&, long long v) { o.Faults.DelayEvery = int(v); }},
        {"--drop-every", true, 1, INT_MAX,
         [](SimOptions& o, auto&, long long v) { o.Faults.DropEvery = int(v); }},
        {"--corrupt-every", true, 1, INT_MAX,
         [](SimOptions& o, auto&, long long v) { o.Faults.CorruptEvery = int(v); }},
        {"--help", false, 0, 0, [](SimOptions& o, auto&, long long) { o.Help = true; }},
    };
    return rows;
}

bool ParseInteger(const std::string& text, long long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin == end) return false;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

ParseResult Fail(std::string error) {
    ParseResult r;
    r.Error = std::move(error);
    return r;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    SimOptions& o = result.Options;
    bool tcpPortGiven = false;
    bool delayEveryGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& r : Table())
            if (name == r.Name) row = &r;
        if (row == nullptr) return Fail("unknown option '" + args[i] + "'");
        if (!row->TakesValue) {
            if (inlineValue) return Fail(name + " takes no value");
            row->Apply(o, value, 0);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) return Fail(name + " needs a value");
            value = args[++i];
        }
        long long number = 0;
        if (row->Numeric) {
            if (!ParseInteger(value, number) || number < row->Min || number > row->Max)
                return Fail(name + " needs an integer in " + std::to_string(row->Min) + ".." +
                            std::to_string(row->Max) + ", got '" + value + "'");
        } else if (value.empty()) {
            return Fail(name + " needs a value");
        }
        row->Apply(o, value, number);
        tcpPortGiven |= name == "--tcp-port";
        delayEveryGiven |= name == "--delay-every";
    }
    if (o.Help) {
        result.Ok = true;
        return result;
    }
    if (!o.Tcp && tcpPortGiven) return Fail("--tcp-port and --no-tcp exclude each other");
    if (!o.Tcp && !o.Rtu) return Fail("nothing to serve: --no-tcp needs --rtu");
    if (o.LinkDir.empty() != (o.Com == 0)) return Fail("--link-dir and --com go together");
    if (!o.LinkDir.empty() && !o.Rtu) return Fail("--link-dir needs --rtu");
    if (delayEveryGiven && o.Faults.DelayMs == 0) return Fail("--delay-every needs --delay-ms");
    result.Ok = true;
    return result;
}

std::string UsageText() {
    return "Usage: sondrel-sensor-sim [--tcp-port N] [--no-tcp] [--rtu] [--link-dir DIR --com N]\n"
           "                          [--slave N] [--delay-ms M [--delay-every K]]\n"
           "                          [--drop-every K] [--corrupt-every K] [--help]\n"
           "\n"
           "Emulates a DId laser distance sensor over Modbus TCP and Modbus RTU.\n"
           "\n"
           "  --tcp-port N       Modbus TCP on 127.0.0.1 port N (default 1502; 0 = any free port)\n"
           "  --no-tcp           no Modbus TCP\n"
           "  --rtu              Modbus RTU on a new pseudo-terminal; masters open its slave side\n"
           "  --link-dir DIR     with --com N: make the symbolic link DIR/COM<N> to that\n"
           "  --com N              pseudo-terminal (1..255), removed again on exit\n"
           "  --slave N          RTU slave address, 1..247 (default 1); TCP answers any unit\n"
           "  --delay-ms M       send replies M ms late (0..600000) ...\n"
           "  --delay-every K      ... every K-th reply only (default 1)\n"
           "  --drop-every K     never send every K-th reply\n"
           "  --corrupt-every K  corrupt every K-th reply (RTU: CRC; TCP: transaction id)\n"
           "  --help             this text\n"
           "\n"
           "Replies are counted from 1 over all links together. Once serving, standard output\n"
           "gets 'TCP <port>', 'RTU <pty path>' and 'READY'. SIGINT or SIGTERM ends the\n"
           "program with exit code 0; invalid options give exit code 2.\n";
}

}  // namespace sensorsim
