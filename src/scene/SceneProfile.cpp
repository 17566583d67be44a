/*
 * Holds the two fixed value sets of the scene base, one for the main scene and one for the plug-in
 * graph. Each is built once, on first call, as a function-local static and handed out by const
 * reference, so every caller of one kind shares a single immutable instance. The graph's frustum
 * half-extent and near factor are one hundredth of the scene's. The graph also has one light
 * instead of two and lays textures along Z instead of Y.
 */
#include "scene/SceneProfile.h"

namespace scenebase {

// The main program's profile. With NearFactor 4, a 800 × 600 view gets a near distance of 4 · 600
// / 800 = 3. The background quad sits at 4.2 · 9520 = 39984, far behind the overlays and inside
// the far distance of 1,000,000.
const TSceneProfile& TSceneProfile::Scene() {
    static const TSceneProfile p{
        .IsGraph = false,
        .HalfExtent = 1.0,
        .NearFactor = 4.0,
        .FarDistance = 1000000.0,
        .OverlayDepth = 4.2f,
        .BackgroundDepth = 4.2f * 9520.0f,
        .BackgroundHalf = 10000.0f,
        .LogoX = 0.85f,
        .LogoY = -0.85f,
        .TriadX = -0.85f,
        .TriadY = -0.85f,
        .ShaftRadius = 0.006,
        .ShaftLength = 0.12,
        .HeadRadius = 0.012,
        .HeadLength = 0.04,
        .LabelDistance = 0.17f,
        .WheelLowerIsNear = false,
        .WheelUpper = 10000.0f,
        .LogoScale = 1.0f,
        .MaterialSpecularAlpha = 0.3f,
        .GlobalAmbient = {0.3f, 0.3f, 0.3f, 0.3f},
        .Light0 = {{0, 0, 0, 0},
                   {1, 1, 1, 1},
                   {0.8f, 0.8f, 0.8f, 1.0f},
                   {-1, 0, 0, 10000},
                   7,
                   180,
                   {0, 0, 0}},
        .HasLight1 = true,
        .Light1 = {{0, 0, 0, 0},
                   {1, 1, 1, 1},
                   {0.8f, 0.8f, 0.8f, 1.0f},
                   {-1, 0, 1, 0},
                   7,
                   180,
                   {1, 0, -1}},
        .TextureAxis = TTexturePlaneAxis::Y,
    };
    return p;
}

// The plug-in graph's profile. WheelLowerIsNear makes WheelLower return the near distance itself,
// not twice it. HasLight1 is false, so Light1 is left value-initialised to all zeros.
const TSceneProfile& TSceneProfile::Graph() {
    static const TSceneProfile p{
        .IsGraph = true,
        .HalfExtent = 0.01,
        .NearFactor = 0.04,
        .FarDistance = 100000.0,
        .OverlayDepth = 0.04f,
        .BackgroundDepth = 4000.0f,
        .BackgroundHalf = 1000.0f,
        .LogoX = 0.0085f,
        .LogoY = -0.00782f,
        .TriadX = -0.0085f,
        .TriadY = -0.00782f,
        .ShaftRadius = 0.0000525,
        .ShaftLength = 0.00105,
        .HeadRadius = 0.000105,
        .HeadLength = 0.00035,
        .LabelDistance = 0.00153f,
        .WheelLowerIsNear = true,
        .WheelUpper = 3000.0f,
        .LogoScale = 0.01f,
        .MaterialSpecularAlpha = 0.4f,
        .GlobalAmbient = {0.4f, 0.4f, 0.4f, 1.0f},
        .Light0 = {{0, 0, 0, 0},
                   {1, 1, 1, 1},
                   {0.8f, 0.8f, 0.8f, 0},
                   {-50, 0, 0, 100000},
                   7,
                   180,
                   {0, 0, 0}},
        .HasLight1 = false,
        .Light1 = {},
        .TextureAxis = TTexturePlaneAxis::Z,
    };
    return p;
}

}  // namespace scenebase
