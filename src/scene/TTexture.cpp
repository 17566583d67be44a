/*
 * Keeps a content item's 1D texture in step with its value limits and uploads it to OpenGL. Every
 * limit or part setter recomputes objPlane through UpdatePlane, unless auto size is on.
 * BuildTexture creates a texture name on first use and uploads the picture's first row with
 * mipmaps. It then turns on object-linear generation of S. ResetTexture turns that generation off
 * again. All GL calls act on whatever context is current.
 */
#include "scene/TTexture.h"

#include "scene/GLHeaders.h"

namespace scenebase {

// Index 0 sets the maximum, and any other index sets the minimum.
void TTexture::SetLimit(int index, double v) {
    (index == 0 ? FCMax_Lim : FCMin_Lim) = v;
    if (!FAutoSizeTexture) UpdatePlane();
}

void TTexture::SetPartTextureFile(uint8_t v) {
    FPartTextureFile = v;
    if (!FAutoSizeTexture) UpdatePlane();
}

void TTexture::SetAutoSize(bool v) {
    FAutoSizeTexture = v;
    // Switching auto size on leaves the plane as it is; only switching it off recomputes it.
    if (!v) UpdatePlane();
}

void TTexture::UpdatePlane() {
    // For limits 0..5 and part 3: a = 15, k = 1/15, d = 0, so the value 5 maps to S = 1/3. For
    // limits 1..5: a = 12 and d = −1/12, so S runs from 0 to 1/3.
    const double a = (FCMax_Lim - FCMin_Lim) * FPartTextureFile;
    // Equal limits or a part of 0 would divide by zero, so the previous plane is kept.
    if (a == 0) return;
    const float k = float(1.0 / a);
    const float d = float(-FCMin_Lim / a);
    if (FAxis == TTexturePlaneAxis::Y)
        objPlane = {0, k, 0, d};
    else
        objPlane = {0, 0, k, d};
}

void TTexture::GenerateName() {
    GLuint name = 0;
    glGenTextures(1, &name);
    Textura = name;
}

void TTexture::DeleteName() {
    if (Textura != 0) {
        GLuint name = Textura;
        glDeleteTextures(1, &name);
    }
    // Cleared even when it was already 0, so the next BuildTexture always asks for a fresh name.
    Textura = 0;
}

void TTexture::ApplyFilters() {
    glBindTexture(GL_TEXTURE_1D, Textura);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TTexture::BuildTexture() {
    // A null picture has width 0, so nothing is uploaded and no name is created.
    if (FPicture.width() == 0) return;
    if (Textura == 0) GenerateName();
    // ARGB32 lies in memory as blue, green, red, alpha on every little-endian target.
    const QImage line = FPicture.convertToFormat(QImage::Format_ARGB32);
    ApplyFilters();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild1DMipmaps(GL_TEXTURE_1D, 4, line.width(), GL_BGRA, GL_UNSIGNED_BYTE,
                      line.constScanLine(0));
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glEnable(GL_TEXTURE_GEN_S);
}

void TTexture::ResetTexture() {
    ApplyFilters();
    glDisable(GL_TEXTURE_GEN_S);
}

}  // namespace scenebase
