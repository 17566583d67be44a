#pragma once
// What the scan tab keeps between its handlers: the three line sets and the two derived
// scan figures. Owned by the scan tab for the life of the program; headless, so the scan
// logic and its tests use it without windows.

#include <mutex>

#include "plugins/PluginTypes.h"

struct TScanState {
    // The lines as recorded (or read from a model file), in acquisition order.
    // Threads: during a scan the intake appends to it on the polling thread while the
    // GUI timer reads it; both hold RecordedLock around every access for as long as a
    // scan runs. Outside a scan only the GUI thread touches it.
    T3DXYField RecordedLines;
    std::mutex RecordedLock;

    // RecordedLines resampled onto a rectangular grid.
    T3DXYField NormalizedLines;
    // A copy of NormalizedLines that plug-ins change in place: its address is handed
    // to them as it is, so it is never replaced by another object, only emptied/refilled.
    T3DXYField WorkLines;

    // Millimetres of X travel between two readings; 0 while it cannot be computed.
    // GUI thread only: a scan takes its own copy when it starts.
    double StepX = 0;
    // Seconds per scan line: the estimate from the settings, replaced by the measured
    // value while a scan runs. GUI thread only.
    double SecPerLine = 0;
};
