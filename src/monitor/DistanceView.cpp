/*
 * Turns one reading of the register words into the device text, distance, caption and axis limits,
 * and keeps the bounded point history.
 */
#include "monitor/DistanceView.h"

#include "core/Global.h"
#include "core/NumberFormat.h"
#include "monitor/StatusLine.h"

QString DistanceCaption(double mm) { return PointFormat.FormatFixed(mm, 5) + u' ' + MsgStr[9]; }

TDistanceRefresh ComputeDistanceRefresh(const TDistanceInputs& in) {
    TDistanceRefresh r;
    r.DeviceText = DeviceText(in.Word0, in.Word4, in.Word5);
    r.Distance = DistanceMm(in.Word6, in.DistScale);
    r.Caption = DistanceCaption(r.Distance);
    r.AxisMin = 0;
    r.AxisMax = in.Word5;
    return r;
}

bool TDistanceHistory::Append(double key, double mm) {
    bool dropped = false;
    // With 200 points held, the oldest goes before the push, so the count stays at 200 and true is
    // returned.
    if (int(points.size()) >= Capacity) {
        points.pop_front();
        dropped = true;
    }
    points.push_back({key, mm});
    return dropped;
}
