// Frames of the main program's scene read back from the X server's GL: the frame
// skeleton, elements in their styles, the redraw rules and the context lifetime.

#include <QScreen>
#include <QtTest/QTest>

#include "scene/GLHeaders.h"
#include "SceneTestUtil.h"

using namespace scenebase;

namespace {

constexpr TColor FormColorUp = 7492643;     // R 35, G 84, B 114
constexpr TColor FormColorDown = 14680062;  // R 254, G 255, B 223
// The element colour used throughout, distinct from the background gradient and the logo.
constexpr TColor Model = RGBColor(200, 40, 60);

}  // namespace

TEST_F(SceneWindowTest, FrameShowsGradientLogoAndTriad) {
    scene->RotationX = 25;
    scene->RotationY = -35;
    scene->DrawAll();
    const QImage img = Grab();

    // The top two rows and the bottom two rows must match the two gradient colours within 3 per
    // channel on every pixel, W * 2 pixels each.
    EXPECT_EQ(CountNear(img, QRect(0, 0, W, 2), FormColorUp, 3), W * 2);
    EXPECT_EQ(CountNear(img, QRect(0, H - 2, W, 2), FormColorDown, 3), W * 2);
    // Vertical gradient: the middle row lies between the two colours.
    const QRgb mid = img.pixel(W / 2, H / 2);
    // With red at 35 on top and 254 at the bottom, the middle must lie between 75 and 214.
    EXPECT_GT(qRed(mid), ColorR(FormColorUp) + 40);
    EXPECT_LT(qRed(mid), ColorR(FormColorDown) - 40);

    // The logo is drawn in the bottom-right quarter and the axis triad in the bottom-left one.
    const QRect bottomRight(W * 3 / 4, H * 3 / 4, W / 4, H / 4);
    // Light 1 puts a highlight on the logo, so its colours are not saturated.
    EXPECT_GT(CountDominant(img, bottomRight, 0, 50), 50) << "logo red";
    EXPECT_GT(CountDominant(img, bottomRight, 2, 50), 50) << "logo blue";
    const QRect bottomLeft(0, H * 3 / 4, W / 4, H / 4);
    // Red, green and blue must each dominate in more than 5 pixels of the bottom-left quarter,
    // where the triad lies.
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_GT(CountDominant(img, bottomLeft, ch, 60), 5) << "triad channel " << ch;
    // Nothing of the overlay strays into the upper half.
    EXPECT_EQ(CountDominant(img, QRect(0, 0, W, H / 2), 0, 60), 0);
}

TEST_F(SceneWindowTest, FilledElementAppearsWhereItsTrianglesProject) {
    // 400 x 300 at depth 400: the shorter side sees ±100 units, so a square of
    // half-size 50 covers the middle half of the height.
    Obj(0).LightOn = false;
    AddCompiled(Obj(0), Model, tvFill, Square(50));
    scene->DrawAll();
    const QImage img = Grab();
    // Unlit, the fill must show the exact colour. 50 units at 1.5 pixels per unit span ±75 pixels,
    // so the ±70 probe is fully covered and points 80 pixels out are not.
    EXPECT_TRUE(Near(Center(img), Model, 2));
    const QRect inside(W / 2 - 70, H / 2 - 70, 140, 140);
    EXPECT_EQ(CountNear(img, inside, Model, 2), 140 * 140);
    EXPECT_FALSE(Near(img.pixel(W / 2, H / 2 - 80), Model, 30));
    EXPECT_FALSE(Near(img.pixel(W / 2 + 80, H / 2), Model, 30));

    // Lit by light 1 only, the same element keeps its hue.
    Obj(0).LightOn = true;
    scene->DrawAll();
    const QRgb lit = Center(Grab());
    // With lighting on, red must still exceed green and blue by more than 60.
    EXPECT_GT(qRed(lit), qGreen(lit) + 60);
    EXPECT_GT(qRed(lit), qBlue(lit) + 60);
}

TEST_F(SceneWindowTest, DrawingStylesOfElements) {
    Obj(0).LightOn = false;
    const QRect offDiagonal(W / 2 + 20, H / 2 + 10, 20, 20);  // inside, off every edge

    // AddCompiled returns the element index, which the attribute changes below reuse.
    const int el = AddCompiled(Obj(0), Model, tvLines, Square(50));
    scene->DrawAll();
    QImage img = Grab();
    EXPECT_EQ(CountNear(img, offDiagonal, Model, 30), 0) << "outlines only";
    EXPECT_GT(CountNear(img, QRect(W / 2 - 80, H / 2 - 75, 160, 150), Model, 30), 200);
    // The wireframe must not leave the next frame's background in line mode.
    EXPECT_EQ(CountNear(img, QRect(0, 0, W, 2), FormColorUp, 3), W * 2);

    // Changing the style only edits the element's attributes. The display list still draws the old
    // outline until CreateSelObject compiles it again.
    Obj(0).ChangeAttributeElemenObject(el, Model, tvEdgedFill);
    scene->DrawAll();
    EXPECT_EQ(CountNear(Grab(), offDiagonal, Model, 30), 0) << "old look until recompiled";
    ASSERT_TRUE(Obj(0).CreateSelObject(el));
    scene->DrawAll();
    img = Grab();
    // The edged fill covers the 20 x 20 probe completely, 400 pixels.
    EXPECT_EQ(CountNear(img, offDiagonal, Model, 2), 400);
    // Dark edges show over the fill along the shared diagonal.
    int dark = 0;
    // Walks the diagonal from lower left to upper right through the centre and counts columns
    // where one of three neighbouring rows is near black. More than 40 of the 81 columns must be.
    for (int d = -40; d <= 40; ++d) {
        bool found = false;
        for (int off = -1; off <= 1; ++off) {
            const QRgb p = img.pixel(W / 2 + d, H / 2 - d + off);
            found |= qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
        }
        dark += found;
    }
    EXPECT_GT(dark, 40);

    Obj(0).ChangeAttributeElemenObject(el, Model, tvFill);
    ASSERT_TRUE(Obj(0).CreateSelObject(el));
    scene->DrawAll();
    img = Grab();
    EXPECT_TRUE(Near(Center(img), Model, 2)) << "no edges any more";
}

TEST_F(SceneWindowTest, HidingRedrawsAtOnceShowingWaitsForDrawAll) {
    Obj(0).LightOn = false;
    AddCompiled(Obj(0), Model, tvFill, Square(50));
    scene->DrawAll();
    // ReadFrameBuffer reads the current frame without painting. Grab would draw a new frame and
    // hide which call redrew.
    ASSERT_TRUE(Near(Center(ReadFrameBuffer(*scene)), Model, 2));

    const int frames = scene->FrameCount();
    // Hiding draws exactly one new frame at once.
    Obj(0).SetVisible(false);
    EXPECT_EQ(scene->FrameCount(), frames + 1);
    EXPECT_FALSE(Near(Center(ReadFrameBuffer(*scene)), Model, 30));

    // Showing draws nothing: the frame count and the picture stay as they are until the next
    // DrawAll.
    Obj(0).SetVisible(true);
    EXPECT_EQ(scene->FrameCount(), frames + 1);
    EXPECT_FALSE(Near(Center(ReadFrameBuffer(*scene)), Model, 30));

    scene->DrawAll();
    EXPECT_TRUE(Near(Center(ReadFrameBuffer(*scene)), Model, 2));
}

TEST_F(SceneWindowTest, HandednessSwitchKeepsTheContentInView) {
    Obj(0).LightOn = false;
    // Off-centre in X so that a mirrored view would show it on the wrong side.
    AddCompiled(Obj(0), Model, tvFill, Square(20, 0, 40, 0));
    const QPoint right(W / 2 + 60, H / 2);  // x = 40 at depth 400 lands 60 px right
    scene->DrawAll();
    EXPECT_TRUE(Near(Grab().pixel(right), Model, 2));

    // The switch flips the depth sign from -400 to 400. It must keep x = 40 on the right and keep
    // the background gradient the same way up.
    scene->SetLRSystCoord(true);
    EXPECT_FLOAT_EQ(scene->PosDepth, 400);
    EXPECT_FLOAT_EQ(scene->Zc(), 4.2f);
    const QImage lh = Grab();
    EXPECT_TRUE(Near(lh.pixel(right), Model, 2));
    EXPECT_FALSE(Near(lh.pixel(W / 2 - 60, H / 2), Model, 30));
    EXPECT_EQ(CountNear(lh, QRect(0, 0, W, 2), FormColorUp, 3), W * 2) << "background still up";

    scene->SetLRSystCoord(false);
    EXPECT_FLOAT_EQ(scene->PosDepth, -400);
    EXPECT_TRUE(Near(Grab().pixel(right), Model, 2));
}

TEST_F(SceneWindowTest, DestroyThenPaintRecreatesAndObjectsDrawAfterRecompiling) {
    Obj(0).LightOn = false;
    AddCompiled(Obj(0), Model, tvFill, Square(50));
    AddCompiled(Obj(0), RGBColor(0, 200, 0), tvFill, Square(10, 0, 0, 80));
    // Destroying the context drops the logo list and resets every element's list id to 0, but it
    // keeps the element data.
    scene->DestroyOpenGL();
    EXPECT_FALSE(scene->GLInit());
    EXPECT_EQ(scene->LogoList(), 0u);
    EXPECT_EQ(Obj(0).Elements.size(), 2u);
    EXPECT_EQ(Obj(0).ListObjects, (std::vector<unsigned>{0, 0}));
    scene->DrawAll();  // nothing without a context

    QImage img = Grab();  // the paint builds everything again
    EXPECT_TRUE(scene->GLInit());
    EXPECT_NE(scene->LogoList(), 0u);
    // Elements need CreateSelObject again, while the logo comes back with the paint alone.
    EXPECT_FALSE(Near(Center(img), Model, 30)) << "not drawn before CreateSelObject";
    EXPECT_GT(CountDominant(img, QRect(W * 3 / 4, H * 3 / 4, W / 4, H / 4), 0, 50), 50);

    ASSERT_TRUE(Obj(0).CreateSelObject(0));
    scene->DrawAll();
    EXPECT_TRUE(Near(Center(Grab()), Model, 2)) << "the compiled element draws alone";
    ASSERT_TRUE(Obj(0).CreateSelObject(1));
    scene->DrawAll();
    EXPECT_TRUE(Near(Grab().pixel(W / 2, H / 2 - 106), RGBColor(0, 200, 0), 2));
    // The joined warnings are printed on failure, so an unexpected message shows its text.
    EXPECT_TRUE(messages.Entries().isEmpty()) << messages.Warnings().join("|").toStdString();
}

TEST_F(SceneWindowTest, AxisLabelsUseTheBitmapGlyphsInTheFontColour) {
    constexpr TColor Label = RGBColor(255, 0, 255);
    // A colour used nowhere else in the frame, so counting it measures only the labels.
    scene->SetFontColor(Label);
    scene->RotationX = 25;
    scene->RotationY = -35;
    const QRect bottomLeft(0, H / 2, W / 2, H / 2);
    scene->DrawAll();
    const int withNames = CountNear(Grab(), bottomLeft, Label, 10);
    EXPECT_GT(withNames, 10);

    // Empty names draw no labels but leave the triad.
    scene->SetAxisXName(QString());
    scene->SetAxisYName(QString());
    scene->SetAxisZName(QString());
    const QImage img = Grab();
    EXPECT_EQ(CountNear(img, bottomLeft, Label, 10), 0);
    EXPECT_GT(CountDominant(img, bottomLeft, 1, 60), 5) << "the triad stays";

    // A code unit outside the glyph block is skipped rather than calling a stray list.
    scene->SetAxisXName(QString(QChar(0x20AC)) + QStringLiteral("X"));
    EXPECT_GT(CountNear(Grab(), bottomLeft, Label, 10), 3);
}

TEST_F(SceneWindowTest, OutlineGlyphsAreExtrudedMeshesOfOneUnitPerEm) {
    // Font3d is the base of the outline glyph lists. A glyph's list is the base plus its UTF-16
    // code, which the glIsList check below relies on.
    ASSERT_NE(scene->Font3d(), 0u);
    const TGlyphMetricsFloat* h = scene->OutlineMetrics(u'H');
    const TGlyphMetricsFloat* zhe = scene->OutlineMetrics(u'Ж');
    ASSERT_TRUE(h && zhe);
    // A code 100 past 'я' lies outside the outline block and gets null.
    EXPECT_EQ(scene->OutlineMetrics(u'я' + 100), nullptr);
    for (const TGlyphMetricsFloat* m : {h, zhe}) {
        // Advances and heights near 1 show that the metrics are in units of one em.
        EXPECT_GT(m->CellIncX, 0.3f);
        EXPECT_LT(m->CellIncX, 1.5f);
        EXPECT_GT(m->BlackBoxY, 0.4f);
        EXPECT_LT(m->BlackBoxY, 1.2f);
    }

    scene->makeCurrent();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The orthographic box spans -0.1 to 1.2 by -0.3 to 1.0, enough to hold one em-sized glyph
    // with its descent.
    glOrtho(-0.1, 1.2, -0.3, 1.0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    for (char16_t code : {u'H', u'Ж'}) {
        ASSERT_TRUE(glIsList(scene->Font3d() + code));
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glCallList(scene->Font3d() + code);
        GLfloat mv[16];
        // Calling a glyph list leaves the modelview translated by the advance. Entry 12 is the X
        // translation in OpenGL's column-major layout.
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        EXPECT_NEAR(mv[12], scene->OutlineMetrics(code)->CellIncX, 1e-4) << "advances the pen";
        glFinish();
        const QImage img = ReadFrameBuffer(*scene);
        const int lit = CountNear(img, img.rect(), RGBColor(255, 255, 255), 10);
        // Between 5 % and 50 % of the window must be lit, so the glyph is filled, neither just
        // outlined nor flooding the view.
        EXPECT_GT(lit, W * H / 20) << "glyph " << int(code) << " is filled";
        EXPECT_LT(lit, W * H / 2);
    }
    // Restores the projection pushed above, then DrawAll draws a normal scene frame again.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    scene->DrawAll();
}

TEST_F(SceneWindowTest, TextureIsBuiltFromTheFirstScanLine) {
    TObject3D& obj = Obj(1);
    obj.LoadTexture();  // empty picture: nothing
    scene->makeCurrent();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));

    // A 4 x 2 picture whose second row is white, so only the first row may reach the 1D texture.
    QImage pic(4, 2, QImage::Format_RGB888);
    const QColor line[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                            QColor(10, 20, 30)};
    for (int x = 0; x < 4; ++x) {
        pic.setPixelColor(x, 0, line[x]);
        pic.setPixelColor(x, 1, Qt::white);
    }
    obj.Texture.SetPicture(pic);
    obj.LoadTexture();
    ASSERT_NE(obj.Texture.Textura, 0u);
    EXPECT_TRUE(glIsTexture(obj.Texture.Textura));
    // Loading also switches on texture coordinate generation for S.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    glBindTexture(GL_TEXTURE_1D, obj.Texture.Textura);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 4);
    GLubyte texels[16] = {};
    // 4 RGBA texels fill the 16 bytes exactly.
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(texels[x * 4 + 0], line[x].red()) << x;
        EXPECT_EQ(texels[x * 4 + 1], line[x].green()) << x;
        EXPECT_EQ(texels[x * 4 + 2], line[x].blue()) << x;
    }
    // ClearTexture must switch S coordinate generation off again.
    obj.ClearTexture();
    scene->makeCurrent();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
}

TEST_F(SceneWindowTest, LogoTimerTickSpinsTheLogo) {
    // Each tick turns the logo by -5 degrees about Y and draws one frame, so two ticks take it
    // from -25 to -35.
    EXPECT_FLOAT_EQ(scene->LogoRotY, -25);
    const QImage before = Grab();
    const int frames = scene->FrameCount();
    MainSceneLogoTick(*scene);
    MainSceneLogoTick(*scene);
    EXPECT_FLOAT_EQ(scene->LogoRotY, -35);
    EXPECT_EQ(scene->FrameCount(), frames + 2);
    const QRect logo(W * 3 / 4, H * 3 / 4, W / 4, H / 4);
    // The logo quarter must differ from the frame taken before the ticks.
    EXPECT_NE(ReadFrameBuffer(*scene).copy(logo), before.copy(logo));
}

TEST_F(SceneWindowTest, StyleChangeReleasesTheContextAndTheNextPaintRebuildsIt) {
    // A style change releases the GL context at once. The repaint it queues creates the context
    // again, so QTRY waits on the event loop.
    MainSceneStyleChanged(*scene);
    EXPECT_FALSE(scene->GLInit());
    QTRY_VERIFY(scene->GLInit());  // the queued repaint
    EXPECT_NE(scene->AxisSmallDL(), 0u);
}

TEST_F(SceneWindowTest, ProjectionFollowsTheControlsShape) {
    // The resize goes through the event loop, hence the waiting comparison.
    scene->resize(240, 400);
    QTRY_COMPARE(scene->height(), 400);
    // The longer side, the height, gets the half extent 1 and the width gets 1 * 240 / 400 = 0.6.
    // Fr_Z is 4 * 0.6 = 2.4, and the wheel's near limit is 2 * 2.4 = 4.8.
    EXPECT_DOUBLE_EQ(scene->Fr_Y(), 1.0);
    EXPECT_DOUBLE_EQ(scene->Fr_X(), 0.6);
    EXPECT_DOUBLE_EQ(scene->Fr_Z(), 2.4);
    EXPECT_FLOAT_EQ(scene->WheelLowerLimit(), 4.8f);
    Obj(0).LightOn = false;
    AddCompiled(Obj(0), Model, tvFill, Square(50));
    scene->DrawAll();
    const QImage img = Grab();
    ASSERT_EQ(img.size(), QSize(240, 400));
    // The shorter side (width) still sees ±100 units at depth 400.
    EXPECT_TRUE(Near(img.pixel(120 + 55, 200), Model, 2));
    EXPECT_FALSE(Near(img.pixel(120 + 65, 200), Model, 30));
    // The top two rows of 240 pixels, 480 in all, keep the upper gradient colour.
    EXPECT_EQ(CountNear(img, QRect(0, 0, 240, 2), FormColorUp, 3), 480);
}

TEST_F(SceneWindowTest, DrawAllPresentsItsFrameOnTheScreen) {
    Obj(0).LightOn = false;
    AddCompiled(Obj(0), Model, tvFill, Square(50));
    const int frames = scene->FrameCount();
    scene->DrawAll();
    // The composition repaint shows the frame DrawAll drew instead of drawing again.
    QTRY_VERIFY(Near(Center(scene->screen()->grabWindow(scene->winId()).toImage()), Model, 2));
    // Exactly one frame is counted, so the repaint did not draw another.
    EXPECT_EQ(scene->FrameCount(), frames + 1);
}

TEST_F(SceneWindowTest, SettersAndFontChangesRedrawAtOnce) {
    int paints = 0;
    scene->OnPaint = [&] { ++paints; };
    // Colour setters redraw at once, so the frame buffer shows the new colour without a DrawAll.
    scene->SetColorUp(RGBColor(200, 0, 0));
    EXPECT_EQ(CountNear(ReadFrameBuffer(*scene), QRect(0, 0, W, 2), RGBColor(200, 0, 0), 3), W * 2);
    scene->SetColorDown(RGBColor(0, 0, 200));
    EXPECT_EQ(CountNear(ReadFrameBuffer(*scene), QRect(0, H - 2, W, 2), RGBColor(0, 0, 200), 3),
              W * 2);

    constexpr TColor Label = RGBColor(255, 0, 255);
    scene->SetFontColor(Label);
    const QRect bottomLeft(0, H / 2, W / 2, H / 2);
    const int small = CountNear(ReadFrameBuffer(*scene), bottomLeft, Label, 10);
    QFont big = scene->font();
    big.setPixelSize(40);
    const int frames = scene->FrameCount();
    scene->setFont(big);  // the bitmap glyphs are rebuilt from the new font
    EXPECT_EQ(scene->FrameCount(), frames + 1);
    // At 40 pixels the labels must cover more than three times the pixels they covered with the
    // default font.
    EXPECT_GT(CountNear(ReadFrameBuffer(*scene), bottomLeft, Label, 10), 3 * small);

    Grab();
    // OnPaint runs on each paint, and Grab paints at least once.
    EXPECT_GE(paints, 1) << "OnPaint follows every paint";
}
