#pragma once
// The machine program the virtual CNC runs: the G-code the program writes for a scan
// (G1 moves with axis words and a feed) and the little around it that hand-written files
// carry. Anything else is refused with the line that holds it, so a wrong file fails at
// start-up instead of moving the machine somewhere unexpected.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sensorsim {

// Axes in the order of their letters X, Y, Z, A, B, C; all in millimetres.
inline constexpr int CncAxisCount = 6;
using CncPosition = std::array<double, CncAxisCount>;

// Index of an axis letter (either case) in "XYZABC", or -1.
int CncAxisIndex(char letter);

// G0 moves at this feed; the program only writes G1.
inline constexpr double CncRapidFeed = 10000.0;  // mm/min
// Larger coordinates are refused: no scan is that big, and pulse counts stay small.
inline constexpr double CncMaxCoordinate = 100000.0;  // mm
inline constexpr double CncMaxFeed = 1e6;             // mm/min

struct CncMove {
    CncPosition Target{};  // absolute position of every axis at the end of the move
    double Feed = 0;       // mm/min along the path
    int Line = 0;          // 1-based line of the file
};

struct CncProgram {
    std::vector<CncMove> Moves;  // from the origin, in order
};

// Parses G-code text. Per line: words of a letter and a plain decimal number (blanks
// allowed between words and after the letter), letters in either case; ';' starts a comment to the
// end of the line, '(' ... ')' is a comment, a line of '%' alone is a tape mark. Accepted words: N
// (line number, ignored), G0/G1 (motion, modal), G17/G21/G90/G94 (the defaults, accepted), M
// (ignored), F (feed in mm/min, modal, > 0), X Y Z A B C (absolute target). A move needs a motion
// code and, for G1, a feed on its line or before. On failure `error` says "line N: what".
bool ParseCncProgram(std::string_view text, CncProgram& program, std::string& error);

// Reads and parses a file; errors start with the path.
bool LoadCncProgram(const std::string& path, CncProgram& program, std::string& error);

}  // namespace sensorsim
