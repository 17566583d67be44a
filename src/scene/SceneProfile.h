#pragma once
// The numbers in which the two 3D controls differ. The main program's scene works in
// millimetres of a scanned part; the plug-in's graph at about one hundredth of that
// scale, with one light and its own overlay values.

#include <array>

namespace scenebase {

enum class TTexturePlaneAxis { Y, Z };  // which coordinate a texture's S follows

struct TLightSetup {
    std::array<float, 4> Ambient;
    std::array<float, 4> Diffuse;
    std::array<float, 4> Specular;
    std::array<float, 4> Position;
    float SpotExponent;
    float SpotCutoff;
    std::array<float, 3> SpotDirection;
};

struct TSceneProfile {
    bool IsGraph;
    double HalfExtent;  // frustum half-extent of the longer side at the near plane
    double NearFactor;  // near distance = NearFactor · shorter / longer
    double FarDistance;
    float OverlayDepth;     // |Zc|: logo, triad, colour bars
    float BackgroundDepth;  // |depth| of the background quad
    float BackgroundHalf;   // background half-extents = BackgroundHalf · K
    float LogoX, LogoY;     // logo position = (LogoX·K_X, LogoY·K_Y, Zc)
    float TriadX, TriadY;   // triad position = (TriadX·K_X, TriadY·K_Y, Zc)
    double ShaftRadius, ShaftLength, HeadRadius, HeadLength;
    float LabelDistance;
    bool WheelLowerIsNear;  // scene: lower limit 2·Fr_Z; graph: Fr_Z
    float WheelUpper;
    float LogoScale;  // 1 in the scene, 0.01 in the graph
    float MaterialSpecularAlpha;
    std::array<float, 4> GlobalAmbient;
    TLightSetup Light0;
    bool HasLight1;
    TLightSetup Light1;
    TTexturePlaneAxis TextureAxis;

    // Smallest |PosDepth| the wheel allows for a near distance.
    float WheelLower(double frZ) const { return float(WheelLowerIsNear ? frZ : 2 * frZ); }

    static const TSceneProfile& Scene();
    static const TSceneProfile& Graph();
};

}  // namespace scenebase
