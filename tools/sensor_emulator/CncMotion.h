#pragma once
// The virtual machine's motion: it starts at the origin (every axis 0) and runs the moves
// of a program one after another, each in a straight line at its feed, without
// acceleration. Times are machine seconds from the start of the program.

#include <cstddef>
#include <vector>

#include "sensor_emulator/CncProgram.h"

namespace sensorsim {

class CncMotion {
public:
    // One move that takes time: the axes go linearly from From to To during Start..End.
    struct Segment {
        double Start = 0;
        double End = 0;
        CncPosition From{};
        CncPosition To{};
    };

    CncMotion() = default;
    // Moves of length 0 take no time and are left out. The feed applies along the path
    // through all axes that move, rotary ones counted as millimetres.
    explicit CncMotion(const CncProgram& program);

    const std::vector<Segment>& Segments() const { return segments; }
    // Machine seconds the whole program takes.
    double Duration() const { return segments.empty() ? 0.0 : segments.back().End; }
    // Where the axes are at `t`: the origin before 0, the last target after the end.
    CncPosition PositionAt(double t) const;
    // The segment running at `t` (the first one whose end is not before `t`), or
    // Segments().size() after the end.
    size_t SegmentAt(double t) const;

    // Position on a segment at the fraction `u` (0..1) of its time.
    static CncPosition Between(const Segment& s, double u);

private:
    std::vector<Segment> segments;
};

}  // namespace sensorsim
