/*
 * Wires the scene-object collection into the OpenGL control: the control's hooks attach, detach
 * and draw every object in collection order, and free functions set up, animate and reset the main
 * window's scene.
 */
#include "scene/CaseObjects3D.h"

#include "scene/GLHeaders.h"

using namespace scenebase;

// The collection gets this control as owner, so each object added is attached to it and each
// change redraws it.
TCaseObjects3D::TCaseObjects3D(QWidget* parent)
    : TOpenGLControl(TSceneProfile::Scene(), parent), FObject3Ds(this) {}

TCaseObjects3D::~TCaseObjects3D() {
    // The objects' lists and textures go while the context and the objects exist.
    DestroyOpenGL();
    FObject3Ds.Clear();
}

void TCaseObjects3D::AttachItems() {
    for (int i = 0; i < FObject3Ds.Count(); ++i) FObject3Ds.Items(i)->AttachTo(this);
}

void TCaseObjects3D::DetachItems(bool deleteGL) {
    for (int i = 0; i < FObject3Ds.Count(); ++i) FObject3Ds.Items(i)->DetachContext(deleteGL);
}

void TCaseObjects3D::DrawContent() {
    for (int i = 0; i < FObject3Ds.Count(); ++i) FObject3Ds.Items(i)->Draw();
}

void SetupMainScene(TCaseObjects3D& scene) {
    scene.setObjectName(QStringLiteral("CaseObjects3D1"));
    // Adds objects only up to two, so a scene that already holds them keeps them unchanged.
    while (scene.Object3Ds().Count() < 2) {
        TObject3D* obj = scene.Object3Ds().Add();
        obj->TypeRot = TTypeRotation::trDelta;
        obj->LightOn = true;
        obj->SetVisible(true);
    }
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    scene.setFont(f);
    scene.SetFontColor(RGBColor(0, 0, 0));
    scene.SetColorUp(7492643);
    scene.SetColorDown(14680062);
    scene.SetLRSystCoord(false);
    scene.PosX = 0;
    scene.PosY = 0;
    scene.PosDepth = -400.0f;
    scene.RotationX = scene.RotationY = scene.RotationZ = 0;
    scene.SetAxisXName(QStringLiteral("X"));
    scene.SetAxisYName(QStringLiteral("Y"));
    scene.SetAxisZName(QStringLiteral("Z"));
    scene.LogoVisible = true;
    scene.AxisVisible = true;
    scene.MouseEnable = true;
    scene.CreateOpenGL();
    scene.LogoRotY = -25;
}

void MainSceneLogoTick(TCaseObjects3D& scene) {
    // Each tick lowers the logo angle by 5 from the -25 SetupMainScene sets, then redraws at once.
    scene.LogoRotY -= 5;
    scene.DrawAll();
}

void MainSceneStyleChanged(TCaseObjects3D& scene) {
    scene.DestroyOpenGL();
    scene.update();
}
