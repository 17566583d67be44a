/*
 * Implements an on-demand fixed-function OpenGL widget. The constructor asks for a compatibility
 * context. CreateOpenGL builds the projection, glyph lists, lights, the subclass's items, the axis
 * triad and the logo, and only then sets FGLInit. DrawAll then draws one frame through the virtual
 * DrawFrame. A frame drawn outside paintGL is marked pending and update() is requested, so the
 * next paintGL only composes it instead of drawing again. FInFrame blocks nested frames and holds
 * warning messages until the frame ends. Mouse drags and the wheel change the camera fields and
 * redraw at once, and the context's destruction signal runs DestroyOpenGL while that context still
 * exists.
 */
#include "scene/OpenGLControl.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <cmath>

#include "scene/FixedLists.h"
#include "scene/GLHeaders.h"
#include "core/Messages.h"

namespace scenebase {

// FProfile is a reference member, so the profile passed in must outlive the control; CreateOpenGL
// and SetProjection keep reading it.
TOpenGLControl::TOpenGLControl(const TSceneProfile& profile, QWidget* parent)
    : QOpenGLWidget(parent),
      FProfile(profile),
      FColors{RGBColor(115, 152, 255), RGBColor(255, 251, 240)},
      FNames{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QString()},
      FFontColor(RGBColor(0, 255, 0)),
      FRotMatrix(IdentityMatrix()) {
    // Fixed-function drawing needs a compatibility context; the frame buffer keeps
    // its content between paints because frames are drawn on demand, sometimes
    // outside paintGL.
    QSurfaceFormat fmt = format();
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setVersion(2, 1);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setDepthBufferSize(24);
    setFormat(fmt);
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // StrongFocus lets the control take focus by click or tab; the mouse handlers also set focus
    // themselves.
    setFocusPolicy(Qt::StrongFocus);
    // The 10 pt font is what the bitmap and outline glyph builders read through font(). The
    // FontChange this raises does nothing yet, because FGLInit is still false.
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
}

// DestroyOpenGL runs while the context may still be valid. Disconnecting afterwards keeps the
// context's aboutToBeDestroyed signal from reaching this object once it is gone.
TOpenGLControl::~TOpenGLControl() {
    DestroyOpenGL();
    disconnect(FContextWatch);
}

void TOpenGLControl::SetColor(int index, TColor c) {
    // Only the low bit selects the slot. Index 0 or 2 sets the upper colour, and 1 or 3 sets the
    // lower one.
    FColors[index & 1] = c;
    DrawAll();
}

void TOpenGLControl::SetName(int index, const QString& text) {
    // Out-of-range indices are ignored without a redraw.
    if (index < 0 || index > 3) return;
    FNames[index] = text;
    DrawAll();
}

void TOpenGLControl::SetLRSystCoord(bool on) {
    FLRSystCoord = on;
    // Only the sign follows the handedness; the magnitude is kept. For example, 100 becomes -100
    // when the flag is turned off.
    PosDepth = on ? std::fabs(PosDepth) : -std::fabs(PosDepth);
    // Before GL is built, CreateOpenGL applies the projection itself.
    if (FGLInit) {
        SetProjection();
        DrawAll();
    }
}

void TOpenGLControl::SetFontColor(TColor c) {
    FFontColor = c;
    DrawAll();
}

const TGlyphMetricsFloat* TOpenGLControl::OutlineMetrics(char16_t code) const {
    // The metrics table holds Latin first and then Cyrillic. For example, 'A' (65) maps to slot
    // 33, 1040 to slot 104 and 1139 to slot 203. Any other code gives nullptr.
    if (code >= OutlineLatinFirst && code < OutlineLatinFirst + OutlineLatinCount)
        return &FFontSizes[code - OutlineLatinFirst];
    if (code >= OutlineCyrillicFirst && code < OutlineCyrillicFirst + OutlineCyrillicCount)
        return &FFontSizes[OutlineLatinCount + code - OutlineCyrillicFirst];
    return nullptr;
}

bool TOpenGLControl::MakeContextCurrent() {
    // The widget has no valid context before its first show or grab.
    if (!context() || !context()->isValid()) return false;
    makeCurrent();
    return true;
}

void TOpenGLControl::ReportMessage(const QString& text) {
    if (FInFrame)
        FFrameMessages << text;
    else
        ShowWarningBox(text);
}

void TOpenGLControl::FlushMessages() {
    if (FFrameMessages.isEmpty()) return;
    // The list is emptied before any box is shown, so a message raised while a box is open goes
    // into a fresh list and nothing is shown twice.
    const QStringList messages = std::exchange(FFrameMessages, {});
    if (FInPaint) {
        // Inside paintGL the boxes are deferred to the event loop, so they appear after the paint
        // returns. The lambda holds its own copy of the list.
        QMetaObject::invokeMethod(
            this,
            [messages] {
                for (const QString& m : messages) ShowWarningBox(m);
            },
            Qt::QueuedConnection);
    } else {
        for (const QString& m : messages) ShowWarningBox(m);
    }
}

// ---- lifetime of the GL resources ----

void TOpenGLControl::initializeGL() {
    // A reparented widget gets a new context; ours dies with the old one.
    disconnect(FContextWatch);
    // A direct connection makes DestroyOpenGL run inside the signal, while the dying context can
    // still be made current and its lists freed.
    FContextWatch = connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] { ContextAboutToBeDestroyed(); }, Qt::DirectConnection);
    // Clearing the flag makes the next paintGL run CreateOpenGL on the new context.
    FGLInit = false;
}

void TOpenGLControl::ContextAboutToBeDestroyed() { DestroyOpenGL(); }

void TOpenGLControl::CreateOpenGL() {
    // Without a context nothing is built; the first paintGL calls this again.
    if (!MakeContextCurrent()) return;
    // Frees any earlier lists and lets the subclass detach its items before the rebuild.
    DestroyOpenGL();
    if (FGLInit) return;
    makeCurrent();
    SetProjection();
    BuildOutlineFont();
    // glGenLists returns 0 when no block can be allocated; the glyphs are then not built.
    FBitmapFont = glGenLists(BitmapGlyphCount);
    if (FBitmapFont != 0) BuildBitmapGlyphs(font(), FBitmapFont, 0, BitmapGlyphCount);
    ApplyLightsAndMaterial();
    // Items attach with the context current and the lights set. FGLInit is raised only afterwards,
    // so the DrawAll below is the first call that actually draws.
    AttachItems();
    BuildAxisTriad();
    BuildLogo();
    FGLInit = true;
    DrawAll();
}

void TOpenGLControl::FreeOwnLists() {
    // Each block is deleted with the same count it was allocated with, and only when its name is
    // nonzero.
    if (FAxisSmallDL) glDeleteLists(FAxisSmallDL, 1);
    if (FLogo) glDeleteLists(FLogo, 1);
    if (FBitmapFont) glDeleteLists(FBitmapFont, BitmapGlyphCount);
    if (FFont3d) glDeleteLists(FFont3d, OutlineBlockSize);
}

void TOpenGLControl::DestroyOpenGL() {
    // Lowering FGLInit first makes any DrawAll reached from DetachItems return without drawing. A
    // pending frame no longer matches the resources, so it is dropped.
    FGLInit = false;
    FFramePending = false;
    const bool current = MakeContextCurrent();
    if (current) FreeOwnLists();
    // The subclass is told whether the context is current, so it frees its GL objects only when
    // that is possible. The names are zeroed either way.
    DetachItems(current);
    FAxisSmallDL = FLogo = FBitmapFont = FFont3d = 0;
}

void TOpenGLControl::ApplyLightsAndMaterial() {
    const TSceneProfile& p = FProfile;
    // With a local viewer, specular highlights follow the eye position instead of a viewer at
    // infinity.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, p.GlobalAmbient.data());
    // Positions are given under an identity modelview, so they live in eye space.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    auto setLight = [](GLenum light, const TLightSetup& s) {
        glLightfv(light, GL_AMBIENT, s.Ambient.data());
        glLightfv(light, GL_DIFFUSE, s.Diffuse.data());
        glLightfv(light, GL_SPECULAR, s.Specular.data());
        glLightfv(light, GL_POSITION, s.Position.data());
        glLightf(light, GL_SPOT_EXPONENT, s.SpotExponent);
        glLightf(light, GL_SPOT_CUTOFF, s.SpotCutoff);
        glLightfv(light, GL_SPOT_DIRECTION, s.SpotDirection.data());
        glEnable(light);
    };
    setLight(GL_LIGHT0, p.Light0);
    if (p.HasLight1) setLight(GL_LIGHT1, p.Light1);
    glEnable(GL_LIGHTING);
    // With colour material on, every glColor call sets the ambient and diffuse reflectance, so the
    // plain glColor3f and SetGLColor calls tint lit geometry.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // Fixed specular grey with the profile's alpha and shininess 30, for front faces only.
    const GLfloat specular[4] = {0.8f, 0.8f, 0.8f, p.MaterialSpecularAlpha};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 30.0f);
}

void TOpenGLControl::BuildAxisTriad() {
    // Deleting the previous list first lets a rebuild run repeatedly without leaking names. The
    // list is compiled only when allocation succeeded.
    if (FAxisSmallDL) glDeleteLists(FAxisSmallDL, 1);
    FAxisSmallDL = glGenLists(1);
    if (FAxisSmallDL) CompileAxisTriad(FAxisSmallDL, FProfile);
}

void TOpenGLControl::BuildLogo() {
    if (FLogo) glDeleteLists(FLogo, 1);
    FLogo = glGenLists(1);
    if (FLogo) CompileLogo(FLogo, FProfile.LogoScale);
}

void TOpenGLControl::BuildOutlineFont() {
    // The block spans codes 0..1139, so the list for a code is FFont3d plus that code (for example
    // 'A' is FFont3d+65). Only the Latin and Cyrillic ranges are filled.
    if (FFont3d) glDeleteLists(FFont3d, OutlineBlockSize);
    FFont3d = glGenLists(OutlineBlockSize);
    if (!FFont3d) return;
    // Cyrillic metrics start right after the 104 Latin entries, matching the lookup in
    // OutlineMetrics.
    BuildOutlineGlyphs(font(), FFont3d, OutlineCyrillicFirst, OutlineCyrillicCount,
                       OutlineExtrusion, &FFontSizes[OutlineLatinCount]);
    BuildOutlineGlyphs(font(), FFont3d, OutlineLatinFirst, OutlineLatinCount, OutlineExtrusion,
                       &FFontSizes[0]);
}

void TOpenGLControl::FontChanged() {
    // Only the bitmap glyphs follow a font change; the outline glyphs keep the font they were
    // built with in CreateOpenGL.
    if (!FGLInit || !MakeContextCurrent()) return;
    if (FBitmapFont == 0) FBitmapFont = glGenLists(BitmapGlyphCount);
    if (FBitmapFont != 0) BuildBitmapGlyphs(font(), FBitmapFont, 0, BitmapGlyphCount);
    DrawAll();
}

// ---- projection and frame ----

void TOpenGLControl::SetProjection() {
    if (!MakeContextCurrent()) return;
    const int w = width(), h = height();
    const qreal dpr = devicePixelRatio();
    // The viewport is in device pixels. For example, a 400x300 widget at ratio 2 gets 800x600.
    glViewport(0, 0, GLsizei(w * dpr), GLsizei(h * dpr));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // For 400x300, the frustum is Fr_X = HalfExtent, Fr_Y = 0.75·HalfExtent and Fr_Z =
    // 0.75·NearFactor, which gives K_X ≈ 1.333 and K_Y = 1.
    FFrustum = ComputeFrustum(w, h, FProfile.HalfExtent, FProfile.NearFactor);
    FAspect = ComputeAspect(FFrustum.Fr_X, FFrustum.Fr_Y);
    FMW_min = float(FFrustum.Fr_Z);
    // The background half-sizes are stretched along the longer side, so the quad covers the whole
    // view.
    FX_bgra = float(FProfile.BackgroundHalf * FAspect.K_X);
    FY_bgra = float(FProfile.BackgroundHalf * FAspect.K_Y);
    FX_bar = float(0.0001 * FAspect.K_X);
    FY_bar = float(0.0001 * FAspect.K_Y);
    const double x = FFrustum.Fr_X, y = FFrustum.Fr_Y, n = FFrustum.Fr_Z;
    if (FLRSystCoord) {
        // Mirror of Z: the camera looks along +Z with X right and Y up.
        glFrustum(-x, x, y, -y, n, FProfile.FarDistance);
        // The swapped top and bottom flip Y, and the 180° turn about X flips Y back and negates Z.
        glRotatef(-180, 1, 0, 0);
        // The overlay and background depths take the sign that keeps them in front of the camera
        // under each handedness.
        FZc = FProfile.OverlayDepth;
        FZ_bgra = FProfile.BackgroundDepth;
    } else {
        glFrustum(-x, x, -y, y, n, FProfile.FarDistance);
        FZc = -FProfile.OverlayDepth;
        FZ_bgra = -FProfile.BackgroundDepth;
    }
    // Leaves an identity modelview for the caller.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TOpenGLControl::DrawAll() {
    // FInFrame stops a DrawAll reached from inside a frame (a hook or a setter) from starting a
    // nested frame.
    if (!FGLInit || FInFrame) return;
    if (!MakeContextCurrent()) return;
    FInFrame = true;
    DrawFrame();
    FInFrame = false;
    ++FFrameCount;
    // Outside a paint, the frame is already in the framebuffer. Marking it pending and calling
    // update() makes the next paintGL only present it. Inside a paint, calling update() would
    // schedule another paint.
    if (!FInPaint) {
        FFramePending = true;
        update();
    }
    FlushMessages();
}

void TOpenGLControl::UpdateOrientationStep() {
    // The orientation fields are copied out, folded by UpdateOrientation (which clears the mouse
    // rotation), and then written back.
    TOrientation o{FMouseXRot, FMouseYRot, RotationX, RotationY, RotationZ};
    FRotMatrix = UpdateOrientation(o);
    FMouseXRot = o.MouseXRot;
    FMouseYRot = o.MouseYRot;
    RotationX = o.RotationX;
    RotationY = o.RotationY;
    RotationZ = o.RotationZ;
}

void TOpenGLControl::BeginFrame() {
    makeCurrent();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const qreal dpr = devicePixelRatio();
    // The viewport is set again in device pixels for every frame.
    glViewport(0, 0, GLsizei(width() * dpr), GLsizei(height() * dpr));
    // A wireframe element leaves line mode behind; the background must stay filled.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// With cullSafeOrder set under the left-handed system, the four corners are sent in reverse order,
// which flips the quad's winding. With the flag false, both systems use one order.
void TOpenGLControl::DrawBackground(bool cullSafeOrder) {
    // Set by SetProjection, which every size or handedness change runs.
    const float x = FX_bgra, y = FY_bgra, z = FZ_bgra;
    // The background colours are used unlit. The lower colour sits on the bottom edge and the
    // upper colour on the top, so the default smooth shading gives a vertical gradient.
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);
    SetGLColor(ColorDown());
    if (cullSafeOrder && FLRSystCoord) {
        glVertex3f(x, -y, z);
        glVertex3f(-x, -y, z);
        SetGLColor(ColorUp());
        glVertex3f(-x, y, z);
        glVertex3f(x, y, z);
    } else {
        glVertex3f(-x, -y, z);
        glVertex3f(x, -y, z);
        SetGLColor(ColorUp());
        glVertex3f(x, y, z);
        glVertex3f(-x, y, z);
    }
    glEnd();
}

void TOpenGLControl::DrawLogo() {
    glPushMatrix();
    // Drawn after the content's matrix is popped, so the logo sits at a fixed, aspect-scaled
    // screen place at overlay depth and ignores the camera.
    glTranslatef(float(FProfile.LogoX * FAspect.K_X), float(FProfile.LogoY * FAspect.K_Y), FZc);
    glRotatef(LogoRotX, 1, 0, 0);
    glRotatef(LogoRotY, 0, 1, 0);
    glRotatef(LogoRotZ, 0, 0, 1);
    glColor3f(1, 1, 1);
    glCallList(FLogo);
    glPopMatrix();
}

void TOpenGLControl::DrawAxisTriad(bool saveMatrix) {
    if (saveMatrix) glPushMatrix();
    // Placed like the logo, then turned by FRotMatrix. The triad therefore turns with the content
    // but never pans or zooms.
    glTranslatef(float(FProfile.TriadX * FAspect.K_X), float(FProfile.TriadY * FAspect.K_Y), FZc);
    // Culling stays disabled after the triad is drawn.
    glDisable(GL_CULL_FACE);
    glMultMatrixf(FRotMatrix.data());
    glColor3f(1, 1, 1);
    glEnable(GL_LIGHTING);
    glCallList(FAxisSmallDL);
    glDisable(GL_LIGHTING);
    // Labels sit LabelDistance along each turned axis. They are drawn unlit in the font colour.
    const float d = FProfile.LabelDistance;
    DrawText2D(d, 0, 0, FBitmapFont, FFontColor, AxisXName());
    DrawText2D(0, d, 0, FBitmapFont, FFontColor, AxisYName());
    DrawText2D(0, 0, d, FBitmapFont, FFontColor, AxisZName());
    // With saveMatrix false, the caller is left with the translated and rotated modelview.
    if (saveMatrix) glPopMatrix();
}

void TOpenGLControl::EndFrame() {
    glDisable(GL_DEPTH_TEST);
    glFlush();
}

void TOpenGLControl::DrawFrame() {
    // The orientation is folded first, so the content and the triad use the same matrix in this
    // frame.
    UpdateOrientationStep();
    BeginFrame();
    glEnable(GL_DEPTH_TEST);
    // The mirrored projection reverses window-space winding, so the front-face rule is switched to
    // keep the same faces in front.
    glFrontFace(FLRSystCoord ? GL_CCW : GL_CW);
    DrawBackground(false);

    // The content is drawn with LIGHT0 off. It is lit only by LIGHT1 (when the profile has one)
    // and the global ambient. LIGHT0 comes back for the logo and triad.
    glDisable(GL_LIGHT0);
    glPushMatrix();
    glTranslatef(PosX, PosY, PosDepth);
    glMultMatrixf(FRotMatrix.data());
    DrawContent();
    glPopMatrix();
    // Content may leave line mode behind; the overlays need filled polygons.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    DrawLogo();
    if (AxisVisible) DrawAxisTriad(true);
    EndFrame();
}

void TOpenGLControl::SetGLColor(TColor color) {
    // For example, RGBColor(115, 152, 255) gives about 0.451, 0.596 and 1.0.
    glColor3f(ColorR(color) / 255.0f, ColorG(color) / 255.0f, ColorB(color) / 255.0f);
}

void TOpenGLControl::DrawText2D(float x, float y, float z, unsigned listBase, TColor color,
                                const QString& text) {
    // An empty text returns before the colour or raster position is touched.
    if (text.isEmpty()) return;
    std::vector<GLushort> codes;
    codes.reserve(size_t(text.size()));
    for (QChar ch : text)
        if (ch.unicode() < BitmapGlyphCount) codes.push_back(ch.unicode());
    SetGLColor(color);
    // The raster position goes through the current modelview and projection, so the text anchors
    // to a 3D point.
    glRasterPos3f(x, y, z);
    // Saving GL_LIST_BIT restores the caller's list base afterwards.
    glPushAttrib(GL_LIST_BIT);
    glListBase(listBase);
    glCallLists(GLsizei(codes.size()), GL_UNSIGNED_SHORT, codes.data());
    glPopAttrib();
}

// ---- Qt events ----

void TOpenGLControl::paintGL() {
    // While FInPaint is set, DrawAll skips update() and FlushMessages defers its boxes. There are
    // three cases: present a pending frame, draw a new one, or build everything on the first
    // paint.
    FInPaint = true;
    if (FGLInit) {
        // A frame DrawAll drew outside a paint is already in the buffer.
        if (FFramePending)
            FFramePending = false;
        else
            DrawAll();
    } else {
        CreateOpenGL();
    }
    // After any branch the buffer holds the frame just presented, so nothing is left pending.
    FFramePending = false;
    FInPaint = false;
    if (OnPaint) OnPaint();
}

void TOpenGLControl::resizeEvent(QResizeEvent* e) {
    // OnResize runs before the widget's own resize handling, which is what calls resizeGL.
    if (OnResize) OnResize();
    QOpenGLWidget::resizeEvent(e);
}

void TOpenGLControl::resizeGL(int, int) {
    FFramePending = false;  // the buffer was re-created empty
    // Before GL is built, CreateOpenGL sets the projection.
    if (FGLInit) SetProjection();
}

void TOpenGLControl::mousePressEvent(QMouseEvent* e) {
    QOpenGLWidget::mousePressEvent(e);
    if (OnMouseDown) OnMouseDown(e);
    if (e->button() == Qt::LeftButton) Left_B_Mouse = true;
    if (e->button() == Qt::RightButton) Right_B_Mouse = true;
    // The press position is the origin of the first drag step.
    X_pr = int(e->position().x());
    Y_pr = int(e->position().y());
    setFocus(Qt::MouseFocusReason);
}

void TOpenGLControl::mouseReleaseEvent(QMouseEvent* e) {
    QOpenGLWidget::mouseReleaseEvent(e);
    if (OnMouseUp) OnMouseUp(e);
    // Releasing any button clears both drag flags.
    Left_B_Mouse = false;
    Right_B_Mouse = false;
    setFocus(Qt::MouseFocusReason);
}

void TOpenGLControl::mouseMoveEvent(QMouseEvent* e) {
    QOpenGLWidget::mouseMoveEvent(e);
    if (OnMouseMove) OnMouseMove(e);
    // The hooks still run when mouse control is off, but the camera stays put and the last
    // position is not updated.
    if (!MouseEnable) return;
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    const int dx = x - X_pr;
    const int dy = y - Y_pr;
    // The deltas are measured from the previous event. For example, moving 10 px right in
    // left-handed mode subtracts 10° from FMouseYRot, which the next frame folds into the
    // orientation.
    if (Left_B_Mouse) {
        // One degree per pixel about the screen axes.
        if (FLRSystCoord) {
            FMouseXRot -= dy;
            FMouseYRot -= dx;
        } else {
            FMouseXRot += dy;
            FMouseYRot += dx;
        }
        DrawAll();
    } else if (Right_B_Mouse) {
        // The content follows the pointer, faster when it is farther away.
        if (FLRSystCoord) {
            PosX += dx * PosDepth / 2000;
            PosY -= dy * PosDepth / 2000;
        } else {
            PosX -= dx * PosDepth / 2000;
            PosY += dy * PosDepth / 2000;
        }
        DrawAll();
    }
    X_pr = x;
    Y_pr = y;
}

void TOpenGLControl::wheelEvent(QWheelEvent* e) {
    if (MouseEnable) {
        // One notch (120) multiplies the depth by about 1.127, so 100 becomes about 112.7 before
        // clamping.
        PosDepth = WheelDepth(PosDepth, e->angleDelta().y(), WheelLowerLimit(), WheelUpperLimit(),
                              FLRSystCoord);
        DrawAll();
    }
    if (OnMouseWheel) OnMouseWheel(e);
    // The event is accepted so parents do not scroll. With mouse control off, the base handler
    // passes the event on.
    if (MouseEnable)
        e->accept();
    else
        QOpenGLWidget::wheelEvent(e);
}

void TOpenGLControl::changeEvent(QEvent* e) {
    QOpenGLWidget::changeEvent(e);
    // Only the bitmap glyphs are rebuilt, and only once GL is built.
    if (e->type() == QEvent::FontChange) FontChanged();
}

}  // namespace scenebase
