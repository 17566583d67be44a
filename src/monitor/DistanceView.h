#pragma once
// The distance read-out P_Distance and the rolling history that the chart Ch1 mirrors
// in Series1. RefreshDistanceView computes a TDistanceRefresh, appends to the history
// and repeats the same two steps (drop the oldest, append) on the chart.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <deque>

// Millimetres from the distance counts of word 6 and the scale word 5 / 32768.
inline double DistanceMm(uint16_t word6, double distScale) { return word6 * distScale; }

// Caption of P_Distance: the distance with five decimals and "." ("0.00000"), a blank
// and "мм".
QString DistanceCaption(double mm);

// Inputs of RefreshDistanceView, each word read once from the register image.
struct TDistanceInputs {
    uint16_t Word0 = 0;  // device code in the low byte
    uint16_t Word4 = 0;  // range start, mm
    uint16_t Word5 = 0;  // range, mm: the chart's upper limit
    uint16_t Word6 = 0;  // distance counts
    double DistScale = 0;
};

struct TDistanceRefresh {
    QString DeviceText;   // status panel 3
    double Distance = 0;  // mm
    QString Caption;      // P_Distance
    double AxisMin = 0;   // left axis of Ch1
    double AxisMax = 0;
};

TDistanceRefresh ComputeDistanceRefresh(const TDistanceInputs& in);

struct TDistancePoint {
    double Key;  // seconds since the epoch, the date-time axis key
    double Mm;
};

// Series1's points: at most Capacity, oldest first; the oldest leaves first.
class TDistanceHistory {
public:
    static constexpr int Capacity = 200;

    // Drops the oldest point when Capacity are held, then appends. Returns whether a
    // point was dropped, so the chart can do the same.
    bool Append(double key, double mm);
    bool Append(const QDateTime& when, double mm) { return Append(KeyOf(when), mm); }

    int Count() const { return int(points.size()); }
    const std::deque<TDistancePoint>& Points() const { return points; }
    void Clear() { points.clear(); }

    // The axis key of a wall-clock time: seconds since the epoch with milliseconds.
    static double KeyOf(const QDateTime& when) { return when.toMSecsSinceEpoch() / 1000.0; }

private:
    std::deque<TDistancePoint> points;
};
