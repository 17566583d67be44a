#pragma once
// The 1D colour texture of a content item: the first scan line of a picture, mapped
// onto one coordinate of the item's geometry through an object-linear plane, so that
// a value range [MinLimit, MaxLimit] covers 1/PartTextureFile of the texture.

#include <QImage>
#include <array>
#include <cstdint>

#include "scene/SceneProfile.h"

namespace scenebase {

class TTexture {
public:
    explicit TTexture(TTexturePlaneAxis axis = TTexturePlaneAxis::Y) : FAxis(axis) {}
    TTexture(const TTexture&) = delete;
    TTexture& operator=(const TTexture&) = delete;

    double MaxLimit() const { return FCMax_Lim; }
    double MinLimit() const { return FCMin_Lim; }
    uint8_t PartTextureFile() const { return FPartTextureFile; }
    bool AutoSize() const { return FAutoSizeTexture; }
    const QImage& Picture() const { return FPicture; }
    void SetMaxLimit(double v) { SetLimit(0, v); }
    void SetMinLimit(double v) { SetLimit(1, v); }
    void SetPartTextureFile(uint8_t v);
    void SetAutoSize(bool v);
    void SetPicture(const QImage& picture) { FPicture = picture; }

    // Recomputes objPlane from the limits; a zero range leaves it unchanged.
    void UpdatePlane();

    // GL side; the caller has made the owning control's context current.
    void GenerateName();  // a fresh texture name for the current context
    void BuildTexture();
    void ResetTexture();
    void DeleteName();                  // frees the name in the current context
    void ForgetName() { Textura = 0; }  // the context is gone with its textures

    unsigned Textura = 0;
    std::array<float, 4> objPlane{0, 0, 0, 0};

private:
    void SetLimit(int index, double v);
    void ApplyFilters();

    TTexturePlaneAxis FAxis;
    QImage FPicture;
    double FCMax_Lim = 5.0;
    double FCMin_Lim = 0.0;
    uint8_t FPartTextureFile = 3;
    bool FAutoSizeTexture = true;
};

}  // namespace scenebase
