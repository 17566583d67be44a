/*
 * Parses G-code line by line into moves to absolute targets, and loads it from a file. LineParser
 * scans one line left to right into LineWords, refusing repeated axes, feeds or motion codes and
 * unsupported letters. ParseCncProgram applies the motion and feed carried over from earlier lines
 * and appends a move only for lines with axis words. LoadCncProgram checks for a regular file
 * within the size limit, reads it whole and prefixes errors with the path.
 */
#include "sensor_emulator/CncProgram.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <sstream>
#include <system_error>

namespace sensorsim {

namespace {

// Position k in this string is axis index k; the terminating null is never compared, since lookups
// stop at CncAxisCount.
constexpr char AxisLetters[] = "XYZABC";
// Far beyond any scan program; keeps a wrong file from filling the memory.
constexpr uintmax_t MaxFileBytes = uintmax_t{256} << 20;

// '\n' is absent because ParseCncProgram splits lines on it, so no line ever holds one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// ASCII only, whatever the C locale says about other bytes.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Maps only ASCII lower case, matching IsLetter.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Printable non-space ASCII is quoted, e.g. '@'; any other byte is shown in hex, e.g. byte 0x80,
// so an error text stays one readable line.
std::string CharText(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
    char hex[16];
    std::snprintf(hex, sizeof hex, "byte 0x%02X", u);
    return hex;
}

// The classic locale keeps the decimal point a '.' whatever the global locale, so 1.5 prints as
// 1.5.
std::string NumberText(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << v;
    return s.str();
}

// The words of one line.
struct LineWords {
    // Set only by G0 or G1 on this line; unset means the motion of earlier lines carries on.
    std::optional<int> Motion;  // 0 or 1
    std::optional<double> Feed;
    // One slot per axis in CncAxisIndex order; an unset axis keeps its previous target.
    std::array<std::optional<double>, CncAxisCount> Axes;
};

class LineParser {
public:
    // Holds a view, so the text must outlive the parser; ParseCncProgram uses each one only within
    // one expression.
    explicit LineParser(std::string_view line) : text(line) {}

    // Collects the words; false with `error` set on anything not understood.
    bool Parse(LineWords& words, std::string& error) {
        // any turns true with the first word, so '%' is a tape mark only when nothing but blanks
        // or comments precede it.
        bool any = false;
        while (i < text.size()) {
            const char c = text[i];
            if (IsBlank(c)) {
                ++i;
            } else if (c == ';') {
                // ';' ends the line's words; the rest is comment text.
                break;
            } else if (c == '(') {
                // A '(' comment must close on the same line; the first ')' ends it, so comments do
                // not nest.
                const size_t close = text.find(')', i + 1);
                if (close == std::string_view::npos) return Fail(error, "comment without ')'");
                i = close + 1;
            } else if (c == '%' && !any && RestIsBlank(i + 1)) {
                break;  // tape mark
            } else if (IsLetter(c)) {
                // Upper makes x and X the same word.
                const char letter = Upper(c);
                ++i;
                double value = 0;
                if (!Number(value))
                    return Fail(error, std::string("'") + letter + "' needs a number");
                // Word checks the value for its letter and finds any repeat within the line.
                if (!Word(letter, value, words, error)) return false;
                any = true;
            } else {
                return Fail(error, "unexpected " + CharText(c));
            }
        }
        return true;
    }

private:
    // Returns false so a caller can write return Fail(...).
    static bool Fail(std::string& error, std::string what) {
        error = std::move(what);
        return false;
    }

    // Blank up to the end or a ';' comment, so "% ; end" still makes a tape mark.
    bool RestIsBlank(size_t from) const {
        for (size_t k = from; k < text.size() && text[k] != ';'; ++k)
            if (!IsBlank(text[k])) return false;
        return true;
    }

    // [+-]digits[.digits], at least one digit, blanks allowed before it; no exponent,
    // no "inf": a coordinate is always plain decimal.
    bool Number(double& value) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        // When no digit follows, i goes back to here, just after the skipped blanks.
        const size_t begin = i;
        bool negative = false;
        // The sign is taken off by hand because std::from_chars refuses a leading '+'; negating
        // afterwards treats both signs alike.
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        const size_t digitsBegin = i;
        int digits = 0;
        // Only the first '.' belongs to the number: in "X1.2.3" the scan stops at the second
        // point, which Parse then reports as unexpected.
        bool point = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                ++digits;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        // A lone sign or point, as in "X-" or "X.", has no digit and fails.
        if (digits == 0) {
            i = begin;
            return false;
        }
        const char* first = text.data() + digitsBegin;
        const char* last = text.data() + i;
        // Fixed format refuses exponents, ptr must reach last so every scanned character is
        // consumed, and isfinite refuses any non-finite result.
        const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
        if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
        if (negative) value = -value;
        return true;
    }

    static bool Word(char letter, double value, LineWords& words, std::string& error) {
        // Axis letters are checked first, so X, Y, Z, A, B and C never reach the switch.
        if (const int axis = CncAxisIndex(letter); axis >= 0) {
            if (words.Axes[axis])
                return Fail(error, std::string("axis ") + letter + " given twice");
            // The limit is on the absolute value: X-100000 passes, X100000.5 fails.
            if (std::fabs(value) > CncMaxCoordinate)
                return Fail(error, std::string(1, letter) + NumberText(value) + " is outside +-" +
                                       NumberText(CncMaxCoordinate) + " mm");
            words.Axes[axis] = value;
            return true;
        }
        switch (letter) {
            case 'N':
            case 'M':
                return true;  // line numbers; spindle and program codes do not move the axes
            case 'F':
                if (words.Feed) return Fail(error, "feed given twice");
                // !(value > 0) also refuses 0: F0 fails with "feed F0 is not in (0, 1e+06]
                // mm/min".
                if (!(value > 0) || value > CncMaxFeed)
                    return Fail(error, "feed F" + NumberText(value) + " is not in (0, " +
                                           NumberText(CncMaxFeed) + "] mm/min");
                words.Feed = value;
                return true;
            case 'G': {
                // Values compare exactly, so G1.0 counts as G1 while G1.5 is refused below.
                if (value == 0 || value == 1) {
                    if (words.Motion) return Fail(error, "two motion codes");
                    words.Motion = static_cast<int>(value);
                    return true;
                }
                // Plane XY, millimetres, absolute coordinates, feed per minute: the only
                // meanings this machine has.
                if (value == 17 || value == 21 || value == 90 || value == 94) return true;
                return Fail(error, "G" + NumberText(value) +
                                       " is not supported (only G0, G1, G17, G21, G90, G94)");
            }
            default:
                return Fail(error, std::string("'") + letter + "' is not supported");
        }
    }

    std::string_view text;
    size_t i = 0;
};

}  // namespace

// Returns -1 for every other letter, which Word uses to tell axes from other words.
int CncAxisIndex(char letter) {
    const char up = Upper(letter);
    for (int k = 0; k < CncAxisCount; ++k)
        if (AxisLetters[k] == up) return k;
    return -1;
}

// Moves are cleared first, so after a failure the program holds only the moves of the lines before
// the error.
bool ParseCncProgram(std::string_view text, CncProgram& program, std::string& error) {
    program.Moves.clear();
    CncPosition position{};
    // Modal state across lines: motion stays unset until the first G0 or G1, feed stays 0 until
    // the first F.
    std::optional<int> motion;
    double feed = 0;
    int lineNo = 0;
    size_t pos = 0;
    for (;;) {
        // When the last line has no newline, find returns npos, which is clamped to the size so
        // that line is still parsed; empty text is one empty line.
        const size_t end = std::min(text.find('\n', pos), text.size());
        ++lineNo;
        LineWords words;
        std::string what;
        if (!LineParser(text.substr(pos, end - pos)).Parse(words, what)) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        }
        // A line's G and F words take effect before its axes, so "G1 F300 X5" moves at 300.
        if (words.Motion) motion = words.Motion;
        if (words.Feed) feed = *words.Feed;
        bool moves = false;
        // Axes not named keep the previous target, because coordinates are absolute.
        CncPosition target = position;
        for (int a = 0; a < CncAxisCount; ++a) {
            if (!words.Axes[a]) continue;
            target[a] = *words.Axes[a];
            moves = true;
        }
        if (moves) {
            const auto fail = [&](const char* what) {
                error = "line " + std::to_string(lineNo) + ": " + what;
                return false;
            };
            if (!motion) return fail("axis words before any G0 or G1");
            // feed can be 0 only before the first F, as Word refuses F0; G0 needs no feed, it runs
            // at CncRapidFeed.
            if (*motion == 1 && feed == 0) return fail("G1 move before any feed (F)");
            program.Moves.push_back({target, *motion == 0 ? CncRapidFeed : feed, lineNo});
            // A move to the current position is still appended; CncMotion gives it no segment.
            position = target;
        }
        // Text ending in '\n' gets one more, empty, line, which adds nothing.
        if (end >= text.size()) break;
        pos = end + 1;
    }
    // A text of only comments, blank lines or G and F words with no axis fails here.
    if (program.Moves.empty()) {
        error = "the program moves no axis";
        return false;
    }
    return true;
}

bool LoadCncProgram(const std::string& path, CncProgram& program, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path instead of throwing.
    const fs::file_status status = fs::status(path, ec);
    // The comma operator sets error and then yields false.
    if (ec) return error = "cannot read " + path + ": " + ec.message(), false;
    if (!fs::is_regular_file(status)) return error = path + ": not a regular file", false;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return error = "cannot read " + path + ": " + ec.message(), false;
    // MaxFileBytes >> 20 prints the limit in MiB, 256.
    if (size > MaxFileBytes)
        return error = path + ": larger than " + std::to_string(MaxFileBytes >> 20) + " MiB", false;
    std::ifstream in(path, std::ios::binary);
    // The buffer has the size found above; if the file is shorter by the time it is read, read
    // fails.
    std::string text(static_cast<size_t>(size), '\0');
    // EIO gives a message when the failed read left errno at 0.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size)))
        return error = "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : EIO),
               false;
    std::string what;
    // Errors then read "path: line N: what".
    if (!ParseCncProgram(text, program, what)) return error = path + ": " + what, false;
    return true;
}

}  // namespace sensorsim
