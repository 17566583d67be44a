#pragma once
// Scene objects of the main program's 3D view. An object is a list of elements; an
// element is a set of triangles with one colour and one drawing style, compiled into
// its own display list. Elements and ListObjects always have the same length; every
// operation checks that first and reports a broken pairing.

#include <array>
#include <memory>
#include <vector>

#include "scene/SceneMath.h"
#include "scene/SceneTypes.h"
#include "scene/TTexture.h"

// The program holds one copy of the scene base; the names its callers pass to the
// objects are brought in here.
using scenebase::RGBColor;
using scenebase::TColor;
using scenebase::TTypeRotation;

// Drawing styles of an element: filled, outlines, dark edges over the fill.
enum : uint8_t { tvFill = 0, tvLines = 1, tvEdgedFill = 2 };

struct TElement {
    TColor Color = 0;
    uint8_t TypeVis = tvFill;
    TMasTriangle Triangle;
};

namespace scenebase {
class TOpenGLControl;
}
class TObject3Ds;

class TObject3D {
public:
    explicit TObject3D(TObject3Ds* collection);
    ~TObject3D();
    TObject3D(const TObject3D&) = delete;
    TObject3D& operator=(const TObject3D&) = delete;

    std::vector<TElement> Elements;
    std::vector<unsigned> ListObjects;  // one list per element; 0: not compiled
    scenebase::TMatrix4 matrix;         // accumulated orientation of trDelta
    std::array<float, 9> MatrixR{};     // 3x3, column by column (trMatrix, trEilerZYX)
    std::array<float, 4> QuaterR{};     // x, y, z, w (trQuaternion)
    TTypeRotation TypeRot = TTypeRotation::trDelta;
    float PosMovX = 0, PosMovY = 0, PosMovZ = 0;
    float PosRotX = 0, PosRotY = 0, PosRotZ = 0;
    bool LightOn = true;
    bool DrawEnable = true;
    scenebase::TTexture Texture{scenebase::TTexturePlaneAxis::Y};
    // Stored with the object; no drawing step reads them.
    bool LightNormal = true;
    bool ScaleAuto = false;
    double ScaleWidth = 0, ScaleHeight = 0, ScaleLength = 0;
    uint8_t TypeVis = 0;

    bool Visible() const { return FVisible; }
    // Hiding redraws the scene at once; showing waits for the host's DrawAll.
    void SetVisible(bool on);

    int AddElement(TColor Color, uint8_t TypeVis);
    void AddDataToElement(int NumEl, const TTriangle& T);
    bool AddArrayDataToElement(int NumEl, const TTriangle* pT, int Count);
    bool CreateSelObject(int NumEl);
    void ChangeAttributeElemenObject(int NumEl, TColor Color, uint8_t TypeVis);
    void DeleteElementObject(int NumEl);
    void DeleteAllElements();
    void LoadTexture();
    void ClearTexture();

    // Used by the scene.
    void Draw();
    // The rotation Draw applies, by TypeRot; trDelta folds in its pending angle.
    scenebase::TMatrix4 NextRotation();
    void CallLists();
    void DeleteLists();
    // The scene's context is going: forget the list ids (the elements stay and are
    // compiled again by CreateSelObject); deleteGL frees them first.
    void DetachContext(bool deleteGL = false);
    // Context current: references to the scene, a texture name and the texture.
    void AttachTo(scenebase::TOpenGLControl* scene);
    scenebase::TOpenGLControl* Scene() const { return FScene; }

private:
    bool BeginGL();

    TObject3Ds* FCollection;
    scenebase::TOpenGLControl* FScene = nullptr;
    bool FVisible = true;
    // After a context loss the lists are compiled again one by one; until then the
    // uncompiled elements are skipped quietly instead of being reported as lost.
    bool FDetached = false;
};

class TObject3Ds {
public:
    explicit TObject3Ds(scenebase::TOpenGLControl* owner) : FOwner(owner) {}
    TObject3Ds(const TObject3Ds&) = delete;
    TObject3Ds& operator=(const TObject3Ds&) = delete;

    // Creates an object attached to the owning scene.
    TObject3D* Add();
    TObject3D* Items(int Index) const;
    int Count() const { return int(FItems.size()); }
    void Delete(int Index);
    void Clear();
    // Change notification: redraws the owning scene.
    void Update();
    scenebase::TOpenGLControl* Owner() const { return FOwner; }

private:
    scenebase::TOpenGLControl* FOwner;
    std::vector<std::unique_ptr<TObject3D>> FItems;
};
