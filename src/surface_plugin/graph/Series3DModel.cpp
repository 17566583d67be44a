#include "surface_plugin/graph/Series3DModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "surface_plugin/graph/Mesh.h"
#include "surface_plugin/graph/PairSort.h"
#include "surface_plugin/graph/Splines.h"

namespace {

void Widen(TMinMax& r, double v) {
    if (v < r.Min) r.Min = v;
    if (v > r.Max) r.Max = v;
    r.Diff = r.Max - r.Min;
}

TAxis FormAxis(const QString& name, double markIndention) {
    TAxis a;
    a.MarkFont = {.Size = 11, .SizeInPixels = true};
    a.MarkIndention = markIndention;
    a.MarkVisible = false;
    a.AxisName = name;
    a.AxisFont = {.Size = 27, .SizeInPixels = true};
    a.AxisIndention = 0.5;
    a.AxisVisible = false;
    return a;
}

// Akima across lines changes its kind at five lines; with six present the rows before
// the margin were made with fewer nodes, so the whole grid is made again.
int32_t StartLine(const TSeries3DProps& p, int32_t S, int32_t lineCount) {
    return p.InterpolationTypeY == tiAkima && lineCount == 6 ? 0 : S;
}

}  // namespace

void ApplyAnalyzerFormValues(TSeries3DProps& p) {
    p.PosRotZ = -3;
    p.InterpolationKLenght = 5;
    p.ColorFace = 0xC0C0C0;  // silver
    p.LightBack = false;
    p.GridVisible = false;
    p.GridCellX = p.GridCellY = p.GridCellZ = 5;
    p.AxisX = FormAxis(QStringLiteral("Ось X"), 0.5);
    p.AxisY = FormAxis(QStringLiteral("Ось Y"), 0.5);
    p.AxisZ = FormAxis(QStringLiteral("Ось Z"), 1.0);
    p.ValueMarkFont.Color = 0xFFFFFF;
    p.ValueMarkIndention = 0.02;
    p.NameFont = {.Size = 27, .SizeInPixels = true};
    p.NameStr = QStringLiteral("Плоскость");
    p.NameVisible = false;
    p.ColorBarFont = {.Size = 7, .SizeInPixels = true, .Color = 0xFFFFFF, .Charset = 204};
    for (TAxisSurface* s : {&p.XSurface, &p.YSurface, &p.ZSurface}) *s = {.Transparency = 0.5};
}

TSeries3DModel::TSeries3DModel() { Clear(); }

void TSeries3DModel::ResetRanges() {
    MinMaxValX = MinMaxValY = IDat.MinMaxValZ = EmptyRange;
}

void TSeries3DModel::Clear() {
    IDat = TDataInSer{};
    ODat = TDataOutSer{};
    FOutK = 0;
    ResetRanges();
    ResetMeshArrays(Mesh);
}

int32_t TSeries3DModel::AddLine(double NL, const TReal1TXZArray& Fa1) {
    // Lines arrive in strictly increasing Y; a NaN has no place among them.
    if (std::isnan(NL) || (IDat.CountElemY >= 0 && !(NL > IDat.MasY.back()))) return -1;
    TReal1TXZArray pairs = SortLinePairs(Fa1);
    if (pairs.empty()) return -1;
    if (IDat.CountElemY < 0) ResetRanges();
    IDat.MasY.push_back(NL);
    IDat.MasXZ.push_back(std::move(pairs));
    IDat.CountElemY = int32_t(IDat.MasY.size()) - 1;
    const TReal1TXZArray& line = IDat.MasXZ.back();
    Widen(MinMaxValX, line.front().X);
    Widen(MinMaxValX, line.back().X);
    Widen(MinMaxValY, NL);
    for (const TXZ& p : line) Widen(IDat.MinMaxValZ, p.Z);
    const int32_t index = IDat.CountElemY;
    if (FVisible) {
        Interpolate(StartLine(*this, index, index + 1));
        BuildMesh();
    }
    return index;
}

int32_t TSeries3DModel::DeleteLine(int32_t PosL) {
    if (PosL < 0 || PosL > IDat.CountElemY) return -1;
    IDat.MasY.erase(IDat.MasY.begin() + PosL);
    IDat.MasXZ.erase(IDat.MasXZ.begin() + PosL);
    IDat.CountElemY = int32_t(IDat.MasY.size()) - 1;
    // The X range stays: the output columns keep their span.
    MinMaxValY = IDat.MinMaxValZ = EmptyRange;
    for (std::size_t i = 0; i < IDat.MasY.size(); ++i) {
        Widen(MinMaxValY, IDat.MasY[i]);
        for (const TXZ& p : IDat.MasXZ[i]) Widen(IDat.MinMaxValZ, p.Z);
    }
    if (IDat.MasY.empty()) MinMaxValY = IDat.MinMaxValZ = EmptyRange;
    // A hidden series has no grid to keep up to date: showing it makes the whole grid.
    if (FVisible) {
        Interpolate(StartLine(*this, PosL, IDat.CountElemY + 1));
        ODat.MinMaxValZ = EmptyRange;
        for (const TReal1DArray& row : ODat.MasZ)
            for (double z : row) Widen(ODat.MinMaxValZ, z);
        BuildMesh();
    }
    return IDat.CountElemY;
}

void TSeries3DModel::SetVisible(bool value) {
    FVisible = value;
    if (!value) return;
    Interpolate(0);
    BuildMesh();
}

TReal1DArray TSeries3DModel::OutputColumns() const {
    TReal1DArray cols;
    if (InterpolationTypeX != tiNone) {
        const int32_t n = std::max(InterpolationColX, 0);
        cols.resize(std::size_t(n) + 1);
        for (int32_t j = 0; j <= n; ++j)
            cols[j] = n > 0 ? MinMaxValX.Min + j * MinMaxValX.Diff / n : MinMaxValX.Min;
        return cols;
    }
    // Every X that occurs in any line. Lines are sorted without repeats, so a merge does;
    // on a regular scan every line has the same X and the merge is skipped.
    TReal1DArray xs, merged;
    for (const TReal1TXZArray& line : IDat.MasXZ) {
        xs.resize(line.size());
        std::transform(line.begin(), line.end(), xs.begin(), [](const TXZ& p) { return p.X; });
        if (xs == cols) continue;
        merged.clear();
        std::set_union(cols.begin(), cols.end(), xs.begin(), xs.end(), std::back_inserter(merged));
        cols.swap(merged);
    }
    return cols;
}

void TSeries3DModel::Interpolate(int32_t S) {
    const int32_t E = IDat.CountElemY;
    if (E < 1) {  // a single line makes no surface
        ODat = TDataOutSer{};
        FOutK = 0;
        return;
    }
    const bool acrossNone = InterpolationTypeY == tiNone;
    const int32_t K = acrossNone ? 1 : std::max<int32_t>(InterpolationKLenght, 1);
    TReal1DArray cols = OutputColumns();
    // Rows before the window are kept only when they were made on the same columns and
    // the same row spacing; otherwise the whole grid is made.
    const int32_t m = SplineMargin(InterpolationTypeY);
    S = std::clamp(S, 0, E);
    if (acrossNone || InterpolationTypeX == tiNone || cols != ODat.MasX || K != FOutK ||
        int64_t(ODat.MasZ.size()) < int64_t(K) * (S - m))
        S = 0;
    const int32_t L0 = std::max(0, S - 2 * m);  // first line taking part
    const int32_t Nt = E - L0 + 1;              // lines taking part
    const int32_t lastRow = K * E;
    const int32_t firstRow = std::max(0, K * (S - m));
    const std::size_t nc = cols.size();

    // Along each taking part line, at every output column.
    TReal2DArray along(static_cast<std::size_t>(Nt), TReal1DArray(nc));
    TReal1DArray x, z;
    TSpline spline;
    for (int32_t l = L0; l <= E; ++l) {
        const TReal1TXZArray& line = IDat.MasXZ[l];
        x.resize(line.size());
        z.resize(line.size());
        for (std::size_t k = 0; k < line.size(); ++k) {
            x[k] = line[k].X;
            z[k] = line[k].Z;
        }
        BuildSpline(InterpolationTypeX, x.data(), z.data(), int(line.size()), spline);
        TReal1DArray& out = along[std::size_t(l - L0)];
        for (std::size_t c = 0; c < nc; ++c) out[c] = SplineInterpolation(spline, cols[c]);
    }

    // Across the lines, column by column; the parameter is the line's place among the
    // taking part lines over their number.
    TReal1DArray t(static_cast<std::size_t>(Nt)), v(static_cast<std::size_t>(Nt));
    for (int32_t l = 0; l < Nt; ++l) t[l] = double(l) / Nt;
    TReal2DArray rows(static_cast<std::size_t>(lastRow - firstRow + 1), TReal1DArray(nc));
    for (std::size_t c = 0; c < nc; ++c) {
        for (int32_t l = 0; l < Nt; ++l) v[l] = along[l][c];
        BuildSpline(InterpolationTypeY, t.data(), v.data(), Nt, spline);
        for (int32_t r = firstRow; r <= lastRow; ++r) {
            double value = SplineInterpolation(spline, double(r - K * L0) / (double(K) * Nt));
            if (value < InterpolationKLimMin) value = InterpolationKLimMin;
            if (value > InterpolationKLimMax) value = InterpolationKLimMax;
            rows[std::size_t(r - firstRow)][c] = value;
        }
    }

    // Nothing above can fail any more: the grid changes only now.
    ODat.MasY.resize(std::size_t(lastRow) + 1);
    for (int32_t i = 0; i < E; ++i)
        for (int32_t k = 0; k < K; ++k)
            ODat.MasY[std::size_t(i * K + k)] =
                IDat.MasY[i] + k * (IDat.MasY[i + 1] - IDat.MasY[i]) / K;
    ODat.MasY[std::size_t(lastRow)] = IDat.MasY[E];
    ODat.MasX = std::move(cols);
    ODat.MasZ.resize(std::size_t(lastRow) + 1);
    if (firstRow == 0) ODat.MinMaxValZ = EmptyRange;
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        TReal1DArray& row = ODat.MasZ[std::size_t(r)];
        row = std::move(rows[std::size_t(r - firstRow)]);
        for (double value : row) Widen(ODat.MinMaxValZ, value);
    }
    ODat.CountElemY = lastRow;
    ODat.CountElemX = int32_t(nc) - 1;
    FOutK = K;
}

void TSeries3DModel::BuildMesh() {
    BuildVideoMesh(Mesh, ODat,
                   {TypeSer, LightNormal, WidthBar, RadiusCylinder, MinMaxValY.Min});
}
