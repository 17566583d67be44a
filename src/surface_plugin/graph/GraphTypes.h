#pragma once
// Plain data of the surface graph: the input lines of a series, the output grid they are
// resampled onto, the quad mesh built from it, and the settings types of a series.
// No Qt widgets, no GL: the drawing side reads these as they are.

#include <QString>
#include <cstdint>
#include <vector>

// Colour value as the scene base uses it: byte 0 red, byte 1 green, byte 2 blue.
using TColor = uint32_t;

using TReal1DArray = std::vector<double>;
using TReal2DArray = std::vector<TReal1DArray>;

struct TXZ {
    double X;
    double Z;
    bool operator==(const TXZ&) const = default;
};
using TReal1TXZArray = std::vector<TXZ>;  // one input line
using TReal2TXZArray = std::vector<TReal1TXZArray>;

struct TMinMax {
    double Min;
    double Max;
    double Diff;  // Max - Min
};

// Start of every range before the first line widens it.
inline constexpr TMinMax EmptyRange{99999999.0, -99999999.0, 0.0};

// Input of a series: lines in strictly increasing Y, each sorted by X without repeats.
struct TDataInSer {
    TReal1DArray MasY;
    TReal2TXZArray MasXZ;
    int32_t CountElemY = -1;  // last line index
    TMinMax MinMaxValZ = EmptyRange;
};

// The regular grid the lines are resampled onto.
struct TDataOutSer {
    TReal1DArray MasY;  // row positions
    TReal1DArray MasX;  // column positions
    TReal2DArray MasZ;  // [row][column]
    int32_t CountElemY = -1;  // last row index
    int32_t CountElemX = -1;  // last column index
    TMinMax MinMaxValZ = EmptyRange;
};

struct TXYZ {
    float X, Y, Z;
    bool operator==(const TXYZ&) const = default;
};
struct TCFace {
    uint32_t V1, V2, V3, V4;
    bool operator==(const TCFace&) const = default;
};

// The mesh. Array lengths run ahead of the counts (they grow in large steps); only
// the first Count entries are drawn.
struct TVideoMas {
    std::vector<TXYZ> VertPos;
    std::vector<TXYZ> VertNorm;  // one normal per vertex
    uint32_t CountVert = 0;
    std::vector<TCFace> FaceM;  // surface quads
    uint32_t CountFace = 0;
    std::vector<TCFace> FaceM2;  // skirt quads (tsSurface)
    uint32_t CountFace2 = 0;
};

enum TTypeSer : uint8_t { tsSurface, tsBar, tsCylinder };
// How numbers are written as labels: rounded to 0.001, a time of day, a date.
enum TValue : uint8_t { tvValue, tvTime, tvDate };
enum TTypeInterpolation : uint8_t { tiNone, tiAkima, tiBicubic, tiHermit };
enum TTypeBackSideVisual : uint8_t { tvColorOwn, tvColorBackSide };

// What the drawing side needs of a font: family, size (points, or pixels when
// SizeInPixels), colour and character set.
struct TFontSpec {
    QString Name = QStringLiteral("Times New Roman");
    int Size = 8;
    bool SizeInPixels = false;
    TColor Color = 0;
    uint8_t Charset = 1;  // default character set; 204 is Russian
};

// One axis of a series: tick labels and caption.
struct TAxis {
    TValue MarkTypeValue = tvValue;
    TFontSpec MarkFont;
    double MarkIndention = 0.5;  // tick labels and the grid's overhang from the data box
    bool MarkVisible = true;
    QString AxisName;
    TFontSpec AxisFont;
    double AxisIndention = 0.5;  // caption from the tick labels
    bool AxisVisible = true;
};

inline TAxis NamedAxis(const QString& name) {
    TAxis a;
    a.AxisName = name;
    return a;
}

// The pair of cut planes of one axis, in data units.
struct TAxisSurface {
    bool Visible = false;
    double Transparency = 0.0;  // alpha of the planes
    double PosSurf1 = 0.0;
    double PosSurf2 = 0.0;
};

// Settings of a series' height colouring (the scene base's texture takes them).
struct TTextureSpec {
    uint8_t PartTextureFile = 3;  // the data range covers 1/PartTextureFile of the ramp
    double MaxLimit = 5.0;
    double MinLimit = 0.0;
    bool AutoSize = true;  // follow the output Z range instead of the limits
};
