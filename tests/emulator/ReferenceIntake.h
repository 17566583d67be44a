#pragma once
// The master's side of a scan, written for the tests from the program's own rules and
// not from the emulator's code: the serpentine G-code the program writes, and the intake
// that turns the sensor's registers 8..11 and buffers into scan lines. A test that runs
// this against the emulator shows that the sensor behaves as the program expects. Only
// the documented surface is taken from the emulator.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sensor_emulator/VirtualSurface.h"

namespace refscan {

inline constexpr uint32_t Buffer1 = 100;
inline constexpr uint32_t Buffer2 = 20100;
inline constexpr int BufferWords = 20000;

// Coordinates as the program writes them: three decimals, a decimal point, locale-free.
inline std::string Coordinate(double v) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
    return std::string(text, r.ptr);
}

struct Serpentine {
    double LengthX = 100;  // signed
    double LengthY = 100;  // signed
    double StepY = 0.3;
    double StepX = 0.3;
    int Feed = 5000;
    char AxisX = 'X';
    char AxisY = 'Y';

    // 100 mm passes `lengthY` apart in all, lines 10 mm apart, a reading every 1 mm,
    // 6000 mm/min (1 s per pass): through the middle of the surfaces, with few points.
    static Serpentine Coarse(double lengthY) {
        Serpentine s;
        s.LengthY = lengthY;
        s.StepY = 10;
        s.StepX = 1;
        s.Feed = 6000;
        return s;
    }

    // n: |LY / S| rounded to even; the program has n + 1 passes.
    int Steps() const {
        return static_cast<int>(std::fabs(std::nearbyint(LengthY / std::fabs(StepY))));
    }
    int Passes() const { return Steps() + 1; }

    // The program: passes from -d to LX + d (d = StepX / 2, at most 0.1), Y steps between
    // them, a last move back over the last pass; CR LF between lines, none after the last.
    std::string Text() const {
        const double d = std::min(StepX / 2, 0.1);
        const double s = LengthY < 0 ? -std::fabs(StepY) : std::fabs(StepY);
        const std::string ax(1, AxisX), ay(1, AxisY);
        std::string t = "M05\r\nG1 " + ax + "0.000 " + ay + "0.000 F" + std::to_string(Feed);
        double y = 0;
        const int n = Steps();
        for (int i = 0; i <= n; ++i) {
            t += "\r\nG1 " + ax + Coordinate(i % 2 == 0 ? LengthX + d : -d);
            if (i < n) {
                y += s;
                t += "\r\nG1 " + ay + Coordinate(y);
            }
        }
        t += "\r\nG1 " + ax + (n % 2 == 1 ? Coordinate(LengthX) : "0.000");
        return t;
    }
};

struct Point {
    double X = 0;
    double Y = 0;
    double Z = 0;  // reading × DistScale, mm
};
using Line = std::vector<Point>;

enum class Inputs { StepDirection, Encoder };

// The intake: one Turn per block read of the registers. Turn decides and updates the
// state; if a line is due it names the registers that hold its points, in point order,
// and Append then takes their values.
class Intake {
public:
    struct Request {
        std::vector<uint32_t> Addresses;
        int Direction = 1;
    };

    struct Settings {
        Inputs Kind = Inputs::StepDirection;
        double StepX = 0.3;
        double StepY = 0.3;
        double LengthX = 100;
        double DistScale = 100.0 / 32768;
        bool InvertX = false;
        bool InvertY = false;
    };

    Intake(const Settings& s, uint16_t reg8AtStart)
        : inputs(s.Kind),
          stepX(s.StepX),
          stepY(std::fabs(s.StepY)),
          distScale(s.DistScale),
          invertX(s.InvertX),
          invertY(s.InvertY),
          points(static_cast<int>(std::trunc(s.LengthX / s.StepX)) + 1),
          lastBusy(reg8AtStart & 0xFF) {}

    std::optional<Request> Turn(uint16_t r8, uint16_t r9, uint16_t r10, uint16_t r11) {
        return inputs == Inputs::StepDirection ? StepDirectionTurn(r8, r9, r10)
                                               : EncoderTurn(r8, r11);
    }

    void Append(const Request& r, const std::vector<uint16_t>& readings) {
        Line line;
        double x = invertX ? -curX : curX;
        const double y = invertY ? -curY : curY;
        for (uint16_t reading : readings) {
            line.push_back({x, y, reading * distScale});
            curX += r.Direction * stepX;
            x = invertX ? -curX : curX;
        }
        curY += stepY;
        curX -= r.Direction * stepX;
        Lines.push_back(std::move(line));
    }

    bool Waiting() const { return waitStart; }
    bool ReverseRun() const { return reverseRun; }

    std::vector<Line> Lines;
    int Beeps = 0;

private:
    std::optional<Request> StepDirectionTurn(uint16_t b, uint16_t r9, uint16_t r10) {
        std::optional<Request> out;
        if (b != lastBusy && (b == 0 || b == 1)) {
            const int n = b == 0 ? r10 : r9;
            const uint32_t first = b == 0 ? Buffer2 : Buffer1;
            if (n == 0) {
                ++Beeps;
            } else {
                out.emplace();
                out->Direction = b == 0 ? 1 : -1;
                for (int k = 0; k < n; ++k) out->Addresses.push_back(first + k);
            }
        }
        lastBusy = b & 0xFF;
        return out;
    }

    std::optional<Request> EncoderTurn(uint16_t b, uint16_t pos) {
        const int P = points;
        const double H = P / 2.0;
        Request r;
        if (b == 0) {
            if (waitStart) {
                if (H < pos && pos < P) {
                    reverseRun = false;
                    waitStart = false;
                    parity = false;
                }
                return std::nullopt;
            }
            const bool due = (!reverseRun && parity && H < pos && pos < P) ||
                             (reverseRun && parity && BufferWords - H < pos && pos < 19999);
            if (!due) return std::nullopt;
            parity = false;
            for (int k = 0; k < P; ++k) {
                const int reading = !reverseRun ? P - 1 - k : (k == 0 ? 0 : BufferWords - k);
                r.Addresses.push_back(Buffer2 + reading);
            }
            r.Direction = reverseRun ? 1 : -1;
            return r;
        }
        if (waitStart) {
            if (pos < BufferWords - H) {
                reverseRun = true;
                waitStart = false;
                parity = true;
            }
            return std::nullopt;
        }
        const bool due = (!reverseRun && !parity && pos < H) ||
                         (reverseRun && !parity && pos < BufferWords - H && pos > BufferWords - P);
        if (!due) return std::nullopt;
        parity = true;
        for (int k = 0; k < P; ++k) {
            const int reading = !reverseRun ? k : (k < P - 1 ? BufferWords + 1 - P + k : 0);
            r.Addresses.push_back(Buffer1 + reading);
        }
        r.Direction = reverseRun ? -1 : 1;
        return r;
    }

    Inputs inputs;
    double stepX;
    double stepY;
    double distScale;
    bool invertX;
    bool invertY;
    int points;  // per encoder line
    uint16_t lastBusy;
    double curX = 0;
    double curY = 0;
    bool waitStart = true;
    bool reverseRun = false;
    bool parity = false;
};

// One turn as the polling thread runs it: registers 8..11, then the line's registers if
// one is due. `read(first, count)` returns `count` registers from `first` (at most 125).
template <class Read>
void RunTurn(Intake& intake, Read&& read) {
    const std::vector<uint16_t> r = read(8u, 4u);
    if (r.size() != 4) return;
    const std::optional<Intake::Request> due = intake.Turn(r[0], r[1], r[2], r[3]);
    if (!due) return;
    std::vector<uint32_t> wanted = due->Addresses;
    std::sort(wanted.begin(), wanted.end());
    std::map<uint32_t, uint16_t> words;
    for (size_t i = 0; i < wanted.size();) {
        size_t j = i;
        while (j + 1 < wanted.size() && wanted[j + 1] < wanted[i] + 125) ++j;
        const std::vector<uint16_t> block = read(wanted[i], wanted[j] - wanted[i] + 1);
        for (uint32_t k = 0; k < block.size(); ++k) words[wanted[i] + k] = block[k];
        i = j + 1;
    }
    std::vector<uint16_t> readings;
    for (uint32_t a : due->Addresses) readings.push_back(words[a]);
    intake.Append(*due, readings);
}

// Points of `lines` whose Z is not the surface's distance at their X and Y, within one
// count (the surface at X ± 1e-9 also counts, for a reading right on an edge). The first
// of them is described in `first`.
inline int PointsOffSurface(const std::vector<Line>& lines, sensorsim::SurfaceKind kind,
                            std::string& first) {
    const double quantum = 100.0 / 32768;
    int off = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        for (size_t k = 0; k < lines[l].size(); ++k) {
            const Point& p = lines[l][k];
            const double x = p.X;
            const double y = p.Y;
            bool near = false;
            for (double dx : {0.0, -1e-9, 1e-9})
                near |= std::fabs(p.Z - sensorsim::SurfaceDistance(kind, x + dx, y)) <= quantum;
            if (near) continue;
            if (off++ == 0)
                first = "line " + std::to_string(l) + " point " + std::to_string(k) + " at (" +
                        std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p.Z) +
                        " mm, surface " + std::to_string(sensorsim::SurfaceDistance(kind, x, y));
        }
    }
    return off;
}

}  // namespace refscan
