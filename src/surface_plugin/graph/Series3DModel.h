#pragma once
// The data side of a surface-graph series: its published settings, the input lines, the
// output grid they are resampled onto, and the mesh built from that grid. The drawing
// side of the series reads what this leaves; nothing here touches GL.

#include <QString>
#include <cstdint>

#include "surface_plugin/graph/GraphTypes.h"

// The published settings of a series with the values its constructor gives them.
struct TSeries3DProps {
    uint8_t TypeRot = 0;  // the scene base's rotation kind; 0 (trDelta) turns nothing here
    float PosRotX = 0, PosRotY = 0, PosRotZ = 0;
    float PosMovX = 0, PosMovY = 0, PosMovZ = 0;  // translation after the rotation
    TTextureSpec Texture;
    int32_t InterpolationColX = 80;     // column intervals when X is interpolated
    uint8_t InterpolationKLenght = 4;   // sub-rows per line gap when Y is interpolated
    TTypeInterpolation InterpolationTypeX = tiNone;  // along a line
    TTypeInterpolation InterpolationTypeY = tiNone;  // across lines
    double InterpolationKLimMin = -30000, InterpolationKLimMax = 30000;  // clamp of output Z
    TTypeSer TypeSer = tsSurface;
    double WidthBar = 0.5;
    double RadiusCylinder = 5;
    TColor ColorBackSide = 0x000000;
    TColor ColorFace = 0xFFFFFF;
    uint8_t TypeVis = 0;  // drawing style 0..7
    bool LightNormal = true;
    bool LightOn = true;
    bool LightBack = true;
    TTypeBackSideVisual BackSideVisual = tvColorOwn;
    bool ScaleAuto = false;
    double ScaleX = 0.1, ScaleY = 0.1, ScaleZ = 0.1;
    TColor GridColor = 0x000000;
    bool GridVisible = true;
    float GridCellX = 10, GridCellY = 10, GridCellZ = 10;
    TAxis AxisX = NamedAxis(QStringLiteral("Width"));
    TAxis AxisY = NamedAxis(QStringLiteral("Lenght"));
    TAxis AxisZ = NamedAxis(QStringLiteral("Height"));
    TValue ValueMarkTypeValue = tvValue;
    TFontSpec ValueMarkFont{.Size = 8, .Color = 0x00FFFF};  // yellow
    double ValueMarkIndention = 0.12;
    bool ValueMarkVisible = false;
    float ValueMarkSizeTriangl = 0.04f;
    TFontSpec NameFont{.Size = 20};
    QString NameStr = QStringLiteral("Graph №1");
    bool NameVisible = true;
    TFontSpec ColorBarFont{.Size = 5};
    bool ColorBarVisible = true;
    double ColorBarPosX = 80, ColorBarPosY = 25;  // overlay units
    double ColorBarWidth = 0.00065, ColorBarHeight = 0.0065;
    TAxisSurface XSurface, YSurface, ZSurface;
    bool DrawEnable = true;
};

// The values the analyzer window's form gives its series.
void ApplyAnalyzerFormValues(TSeries3DProps& p);

class TSeries3DModel : public TSeries3DProps {
public:
    TSeries3DModel();

    // Appends a line at Y = NL from its (X, Z) pairs; returns its index, or -1 when NL is
    // not above the last line or no pair is given. A visible series resamples the rows
    // around the new line and rebuilds the mesh; that can throw (a line of one pair
    // cannot be resampled) after the line was stored.
    int32_t AddLine(double NL, const TReal1TXZArray& Fa1);
    // Removes line PosL; returns the new last index, or -1 for an index out of range.
    int32_t DeleteLine(int32_t PosL);
    // Empties input, output grid and mesh.
    void Clear();

    bool Visible() const { return FVisible; }
    // Turning a series visible resamples every line and rebuilds the mesh (may throw as
    // AddLine does); a hidden series only stores the lines it is given.
    void SetVisible(bool value);

    // Resamples the output grid from line S to the last line, with the margin its spline
    // kinds need. On an error the output grid stays as it was.
    void Interpolate(int32_t S);
    // The mesh of the output grid for TypeSer.
    void BuildMesh();

    TMinMax MinMaxValX = EmptyRange;  // input X
    TMinMax MinMaxValY = EmptyRange;  // input Y
    TDataInSer IDat;
    TDataOutSer ODat;
    TVideoMas Mesh;

private:
    TReal1DArray OutputColumns() const;
    void ResetRanges();

    bool FVisible = true;
    int32_t FOutK = 0;  // output rows per line gap of the grid in ODat
};
