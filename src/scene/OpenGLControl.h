#pragma once
// The OpenGL control shared by the main program's scene and the plug-in's surface
// graph: context and fixed lists, projection, lights, the camera (orientation, pan,
// depth) with its mouse control, the frame skeleton (background gradient, content,
// logo, axis triad with labels) and glyph lists for text. Content comes from the
// subclasses. A frame is drawn only on demand: paints, setters, mouse moves and the
// host's DrawAll calls; there is no render loop.

#include <QOpenGLWidget>
#include <QString>
#include <QStringList>
#include <functional>

#include "scene/GlyphLists.h"
#include "scene/SceneMath.h"
#include "scene/SceneProfile.h"
#include "scene/SceneTypes.h"

class QMouseEvent;
class QWheelEvent;

namespace scenebase {

class TOpenGLControl : public QOpenGLWidget {
    Q_OBJECT
public:
    // Glyph blocks: bitmap glyphs for code units 0..1149, outline glyphs for 32..135
    // and 1040..1139 (Latin and Cyrillic).
    static constexpr int BitmapGlyphCount = 1150;
    static constexpr int OutlineLatinFirst = 32, OutlineLatinCount = 104;
    static constexpr int OutlineCyrillicFirst = 1040, OutlineCyrillicCount = 100;
    static constexpr int OutlineBlockSize = OutlineCyrillicFirst + OutlineCyrillicCount;
    static constexpr float OutlineExtrusion = 0.1f;

    explicit TOpenGLControl(const TSceneProfile& profile, QWidget* parent = nullptr);
    ~TOpenGLControl() override;

    // Published properties. Font is the widget's QFont plus FontColor.
    TColor ColorUp() const { return FColors[0]; }
    TColor ColorDown() const { return FColors[1]; }
    void SetColorUp(TColor c) { SetColor(0, c); }
    void SetColorDown(TColor c) { SetColor(1, c); }
    void SetColor(int index, TColor c);
    const QString& AxisXName() const { return FNames[0]; }
    const QString& AxisYName() const { return FNames[1]; }
    const QString& AxisZName() const { return FNames[2]; }
    const QString& NameGrapf() const { return FNames[3]; }
    void SetName(int index, const QString& text);  // 0..2 axis names, 3 NameGrapf
    void SetAxisXName(const QString& t) { SetName(0, t); }
    void SetAxisYName(const QString& t) { SetName(1, t); }
    void SetAxisZName(const QString& t) { SetName(2, t); }
    void SetNameGrapf(const QString& t) { SetName(3, t); }
    bool LRSystCoord() const { return FLRSystCoord; }
    void SetLRSystCoord(bool on);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor c);

    float PosX = 0;
    float PosY = 0;
    float PosDepth = 100.0f;  // positive when left-handed, negative otherwise
    float RotationX = 0, RotationY = 0, RotationZ = 0;
    bool LogoVisible = true;  // stored; the logo is drawn in every frame
    bool AxisVisible = true;
    bool MouseEnable = true;
    float LogoRotX = 0, LogoRotY = 0, LogoRotZ = 0;

    // Published events: each runs after the control's own inherited handling.
    std::function<void()> OnPaint;
    std::function<void()> OnResize;
    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseMove;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void(QWheelEvent*)> OnMouseWheel;

    bool GLInit() const { return FGLInit; }

    // (Re)builds the context's resources and draws a frame. The widget's context
    // exists from its first show or grab; until then this waits for the first paint.
    void CreateOpenGL();
    // Frees every list and texture of the control and of its content; the next paint
    // builds them again.
    void DestroyOpenGL();
    void DrawAll();
    void SetProjection();

    // Camera state, read-only outside the control.
    const TMatrix4& RotMatrix() const { return FRotMatrix; }
    float MouseXRot() const { return FMouseXRot; }
    float MouseYRot() const { return FMouseYRot; }
    double Fr_X() const { return FFrustum.Fr_X; }
    double Fr_Y() const { return FFrustum.Fr_Y; }
    double Fr_Z() const { return FFrustum.Fr_Z; }
    double K_X() const { return FAspect.K_X; }
    double K_Y() const { return FAspect.K_Y; }
    float Zc() const { return FZc; }
    // Graph overlay values (computed for both profiles).
    float MW_min() const { return FMW_min; }
    float X_bar() const { return FX_bar; }
    float Y_bar() const { return FY_bar; }
    float X_bgra() const { return FX_bgra; }
    float Y_bgra() const { return FY_bgra; }
    float Z_bgra() const { return FZ_bgra; }
    // Smallest and largest |PosDepth| the wheel allows.
    float WheelLowerLimit() const { return FProfile.WheelLower(FFrustum.Fr_Z); }
    float WheelUpperLimit() const { return FProfile.WheelUpper; }

    // GL resources (0 when not built).
    unsigned AxisSmallDL() const { return FAxisSmallDL; }
    unsigned LogoList() const { return FLogo; }
    unsigned BitmapGlyphBase() const { return FBitmapFont; }  // SmallAxisFont / Font2d
    unsigned Font3d() const { return FFont3d; }
    // Outline metrics: code units 32..135 at 0..103, 1040..1139 at 104..203.
    const TGlyphSizes& gFontSizes() const { return FFontSizes; }
    const TGlyphMetricsFloat* OutlineMetrics(char16_t code) const;

    const TSceneProfile& Profile() const { return FProfile; }
    int FrameCount() const { return FFrameCount; }

    // Makes the control's context current; false when it has none.
    bool MakeContextCurrent();
    // A message raised while a frame is drawn is shown after the frame: a modal box
    // inside a paint would re-enter the paint.
    void ReportMessage(const QString& text);

    // Current GL colour from a colour value (byte 0 red, 1 green, 2 blue).
    static void SetGLColor(TColor color);
    // Bitmap text at (x, y, z) of the current modelview; code units outside the glyph
    // block are skipped so that no foreign list is ever called.
    static void DrawText2D(float x, float y, float z, unsigned listBase, TColor color,
                           const QString& text);

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void changeEvent(QEvent* e) override;

    // Content hooks. AttachItems runs in CreateOpenGL with the context current;
    // DetachItems in DestroyOpenGL (deleteGL: the context is current and the items'
    // lists and textures are to be freed); DrawContent inside the camera transform.
    virtual void AttachItems() {}
    virtual void DetachItems(bool deleteGL) { (void)deleteGL; }
    virtual void DrawContent() {}
    // The whole frame; the default is the scene's. The graph composes its own from
    // the parts below.
    virtual void DrawFrame();

    void UpdateOrientationStep();
    void BeginFrame();
    void DrawBackground(bool cullSafeOrder);
    void DrawLogo();
    void DrawAxisTriad(bool saveMatrix);
    void EndFrame();

    void FontChanged();
    void BuildAxisTriad();
    void BuildLogo();
    void BuildOutlineFont();

private:
    void ApplyLightsAndMaterial();
    void FreeOwnLists();
    void ContextAboutToBeDestroyed();
    void FlushMessages();

    const TSceneProfile& FProfile;
    TColor FColors[2];
    QString FNames[4];
    bool FLRSystCoord = true;
    TColor FFontColor;

    TMatrix4 FRotMatrix;
    float FMouseXRot = 0, FMouseYRot = 0;
    bool Left_B_Mouse = false, Right_B_Mouse = false;
    int X_pr = 0, Y_pr = 0;
    TFrustum FFrustum;
    TAspect FAspect;
    float FZc = -4.2f;
    float FMW_min = 0, FX_bar = 0, FY_bar = 0, FX_bgra = 0, FY_bgra = 0, FZ_bgra = 0;

    unsigned FAxisSmallDL = 0, FLogo = 0, FBitmapFont = 0, FFont3d = 0;
    TGlyphSizes FFontSizes{};
    bool FGLInit = false;

    bool FInPaint = false;
    bool FInFrame = false;
    bool FFramePending = false;  // a frame drawn outside paintGL awaits composition
    int FFrameCount = 0;
    QStringList FFrameMessages;
    QMetaObject::Connection FContextWatch;
};

}  // namespace scenebase
