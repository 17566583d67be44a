#pragma once
// The fixed display lists every 3D control carries in its overlay: the axis triad
// (three translucent arrows made of GLU quadrics) and the product logo (a red and
// a blue extruded mesh).

#include "scene/SceneProfile.h"
#include "scene/SceneTypes.h"

namespace scenebase {

struct TLogoMesh {
    TMasTriangle Red;   // drawn first, in R 255 G 0 B 0
    TMasTriangle Blue;  // then R 0 G 0 B 255
};

// The logo at scene size: 728 triangles with unit face normals, inside
// X −0.107..0.121, Y −0.074..0.068, Z 0..0.0255, seen from +Z.
const TLogoMesh& LogoMesh();

// Context current; compile into the given list names.
void CompileAxisTriad(unsigned list, const TSceneProfile& profile);
void CompileLogo(unsigned list, float scale);

}  // namespace scenebase
