#pragma once
// The main program's 3D view: the OpenGL control in its scene profile, drawing a
// collection of scene objects.

#include "scene/Object3D.h"
#include "scene/OpenGLControl.h"

class TCaseObjects3D : public scenebase::TOpenGLControl {
    Q_OBJECT
public:
    explicit TCaseObjects3D(QWidget* parent = nullptr);
    ~TCaseObjects3D() override;

    TObject3Ds& Object3Ds() { return FObject3Ds; }
    const TObject3Ds& Object3Ds() const { return FObject3Ds; }

protected:
    void AttachItems() override;
    void DetachItems(bool deleteGL) override;
    void DrawContent() override;

private:
    TObject3Ds FObject3Ds;
};

// The main window's scene CaseObjects3D1: its two objects (0: the model as recorded
// or loaded, 1: the filtered model), the form's camera, colours and font, the logo's
// start angle, and the request for a context (built at once when the widget already
// has one, otherwise by its first paint).
void SetupMainScene(TCaseObjects3D& scene);
// One tick of Timer3DLogo (200 ms while the 3D tab is shown): spins the logo.
void MainSceneLogoTick(TCaseObjects3D& scene);
// After a change of visual style: release the GL resources; the next paint builds
// them again. The objects keep their elements and need CreateSelObject per element.
void MainSceneStyleChanged(TCaseObjects3D& scene);
