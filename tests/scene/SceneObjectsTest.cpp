// Element operations of a scene object and their failure messages, on a real
// context (the lists are GL display lists).

#include <QCoreApplication>
#include <climits>
#include <fstream>

#include "scene/GLHeaders.h"
#include "core/Global.h"
#include "SceneTestUtil.h"

using namespace scenebase;

namespace {

// Expected warning for a frame that meets an element without a compiled list. The \r separates its
// two lines.
const QString Msg003 =
    QStringLiteral("Критическая ошибка 003\rВозможно недостаточно памяти компьютера");

bool IsList(TCaseObjects3D& scene, unsigned id) {
    // glIsList answers for the current context only, so the scene's context is made current before
    // asking.
    scene.makeCurrent();
    return glIsList(id) == GL_TRUE;
}

}  // namespace

TEST_F(SceneWindowTest, EmptyElementCompilesAndPastTheEndIsRefusedQuietly) {
    TObject3D& obj = Obj(0);
    // AddElement returns the new element's index, here 0 for the first one.
    EXPECT_EQ(obj.AddElement(RGBColor(1, 2, 3), tvFill), 0);
    // A zero count with a null pointer is accepted and still compiles into a valid, empty display
    // list.
    EXPECT_TRUE(obj.AddArrayDataToElement(0, nullptr, 0));
    EXPECT_TRUE(obj.CreateSelObject(0));
    ASSERT_EQ(obj.ListObjects.size(), 1u);
    EXPECT_TRUE(IsList(*scene, obj.ListObjects[0]));
    EXPECT_TRUE(obj.Elements[0].Triangle.empty());

    const auto tris = Square(5);
    // An out-of-range index, a negative count and a null array with a positive count are all
    // refused with false. The final check of the message list shows that none of them warns.
    EXPECT_FALSE(obj.AddArrayDataToElement(1, tris.data(), 2));
    EXPECT_FALSE(obj.AddArrayDataToElement(-1, tris.data(), 2));
    EXPECT_FALSE(obj.AddArrayDataToElement(0, tris.data(), -2));
    EXPECT_FALSE(obj.AddArrayDataToElement(0, nullptr, 2));
    // The single-triangle form has no return value and ignores an out-of-range index without
    // adding anything.
    obj.AddDataToElement(1, tris[0]);
    obj.AddDataToElement(-1, tris[0]);
    EXPECT_EQ(obj.Elements.size(), 1u);
    EXPECT_TRUE(obj.Elements[0].Triangle.empty());

    // Both forms append, so one triangle followed by two gives tris[1], tris[0], tris[1].
    obj.AddDataToElement(0, tris[1]);
    ASSERT_TRUE(obj.AddArrayDataToElement(0, tris.data(), 2));
    ASSERT_EQ(obj.Elements[0].Triangle.size(), 3u);
    EXPECT_EQ(obj.Elements[0].Triangle[0], tris[1]);
    EXPECT_EQ(obj.Elements[0].Triangle[1], tris[0]);
    EXPECT_EQ(obj.Elements[0].Triangle[2], tris[1]);
    scene->DrawAll();
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(SceneWindowTest, UncompiledElementReports003OnceThen005UntilDeleteAll) {
    TObject3D& obj = Obj(0);
    // Three elements get compiled lists, then a fourth at index 3 is left without its list.
    for (int i = 0; i < 3; ++i) AddCompiled(obj, RGBColor(0, 100, 0), tvFill, Square(5));
    const std::vector<unsigned> compiled = obj.ListObjects;
    EXPECT_EQ(obj.AddElement(RGBColor(0, 100, 0), tvFill), 3);

    scene->DrawAll();  // a frame between AddElement and CreateSelObject
    EXPECT_EQ(messages.Warnings(), QStringList{Msg003});
    EXPECT_EQ(obj.ListObjects, compiled) << "the uncompiled tail is dropped";
    EXPECT_EQ(obj.Elements.size(), 4u);
    scene->DrawAll();
    EXPECT_EQ(messages.Warnings().size(), 1) << "shown once";

    messages.Clear();
    // Once a draw has met the uncompiled element, the object refuses AddElement with -1 and also
    // refuses compiling and deleting, each with its own numbered warning. Its elements and lists
    // stay unchanged.
    EXPECT_EQ(obj.AddElement(RGBColor(0, 0, 0), tvFill), -1);
    EXPECT_FALSE(obj.CreateSelObject(3));
    EXPECT_FALSE(obj.CreateSelObject(1));
    obj.DeleteElementObject(0);
    EXPECT_EQ(messages.Warnings(), (QStringList{QStringLiteral("Критическая ошибка 005 - 3:2"),
                                                QStringLiteral("Критическая ошибка 007"),
                                                QStringLiteral("Критическая ошибка 008"),
                                                QStringLiteral("Критическая ошибка 004")}));
    EXPECT_EQ(obj.Elements.size(), 4u);
    EXPECT_EQ(obj.ListObjects.size(), 3u);

    // Only DeleteAllElements clears that state. It empties both vectors and deletes every compiled
    // display list, after which AddElement starts again at index 0 without a warning.
    obj.DeleteAllElements();
    EXPECT_TRUE(obj.Elements.empty());
    EXPECT_TRUE(obj.ListObjects.empty());
    for (unsigned id : compiled) EXPECT_FALSE(IsList(*scene, id));
    messages.Clear();
    EXPECT_EQ(obj.AddElement(RGBColor(0, 0, 0), tvFill), 0);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(SceneWindowTest, MessageRaisedDuringAPaintIsShownAfterIt) {
    Obj(0).AddElement(RGBColor(0, 0, 0), tvFill);
    Grab();  // paints: the frame meets the uncompiled element
    EXPECT_TRUE(messages.Entries().isEmpty()) << "no modal box inside the paint";
    // The warning was queued during the paint and appears only once the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Warnings().value(0), Msg003);
}

TEST_F(SceneWindowTest, CompileFailuresOnAnEmptyObjectOrOutOfRange) {
    TObject3D& obj = Obj(1);
    // Compiling in an object with no elements warns 006. An index past the end, or a negative one,
    // warns 007.
    EXPECT_FALSE(obj.CreateSelObject(0));
    obj.AddElement(RGBColor(0, 0, 0), tvFill);
    EXPECT_FALSE(obj.CreateSelObject(1));
    EXPECT_FALSE(obj.CreateSelObject(-1));
    EXPECT_EQ(messages.Warnings(), (QStringList{QStringLiteral("Критическая ошибка 006"),
                                                QStringLiteral("Критическая ошибка 007"),
                                                QStringLiteral("Критическая ошибка 007")}));
    // A new element's list id stays 0 until it is compiled, and failed compiles leave it so.
    EXPECT_EQ(obj.ListObjects, std::vector<unsigned>{0});
}

TEST_F(SceneWindowTest, DeletingAnElementShiftsTheFollowingOnesWithTheirLists) {
    TObject3D& obj = Obj(0);
    const TColor colors[3] = {RGBColor(1, 0, 0), RGBColor(2, 0, 0), RGBColor(3, 0, 0)};
    for (TColor c : colors) AddCompiled(obj, c, tvFill, Square(5));
    const std::vector<unsigned> lists = obj.ListObjects;

    // Deleting index 1 removes its element and its list and frees that list in GL. Later elements
    // and their list ids move down one place.
    obj.DeleteElementObject(1);
    EXPECT_EQ(obj.ListObjects, (std::vector<unsigned>{lists[0], lists[2]}));
    ASSERT_EQ(obj.Elements.size(), 2u);
    EXPECT_EQ(obj.Elements[0].Color, colors[0]);
    EXPECT_EQ(obj.Elements[1].Color, colors[2]);
    EXPECT_FALSE(IsList(*scene, lists[1]));
    EXPECT_TRUE(IsList(*scene, lists[2]));

    // Indices past the end or negative are ignored without a warning.
    obj.DeleteElementObject(2);  // past the end: nothing
    obj.DeleteElementObject(-1);
    EXPECT_EQ(obj.Elements.size(), 2u);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(SceneWindowTest, DeltaRotationAppliesOneAxisPerFrame) {
    TObject3D& obj = Obj(0);
    obj.PosRotX = 10;
    obj.PosRotY = 5;
    // Each frame consumes one pending axis, X before Y, and zeroes it. The turn is multiplied onto
    // obj.matrix from the left, so the second frame gives Ry(5)·Rx(10).
    scene->DrawAll();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(obj.matrix[i], RotationMatrix(10, 1, 0, 0)[i], 1e-6);
    EXPECT_EQ(obj.PosRotX, 0.0f);
    EXPECT_EQ(obj.PosRotY, 5.0f);
    scene->DrawAll();
    const TMatrix4 want = MultiplyMatrix(RotationMatrix(5, 0, 1, 0), RotationMatrix(10, 1, 0, 0));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(obj.matrix[i], want[i], 1e-6);
    EXPECT_EQ(obj.PosRotY, 0.0f);
    // A hidden object is not drawn, so its increments wait.
    obj.PosRotZ = 7;
    obj.SetVisible(false);
    scene->DrawAll();
    EXPECT_EQ(obj.PosRotZ, 7.0f);
}

TEST(SceneObject, RotationModes) {
    // Constructed without a scene, because NextRotation only needs the object's own angles and
    // matrices.
    TObject3D obj(nullptr);
    auto expectNear = [](const TMatrix4& a, const TMatrix4& b) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-5) << i;
    };
    auto transpose = [](const TMatrix4& m) {
        TMatrix4 t{};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t[c * 4 + r] = m[r * 4 + c];
        return t;
    };
    const TMatrix4 rx = RotationMatrix(20, 1, 0, 0), ry = RotationMatrix(-35, 0, 1, 0),
                   rz = RotationMatrix(50, 0, 0, 1);
    obj.PosRotX = 20;
    obj.PosRotY = -35;
    obj.PosRotZ = 50;

    obj.TypeRot = TTypeRotation::trEilerXYZ;
    // XYZ mode composes Rx·Ry·Rz.
    expectNear(obj.NextRotation(), MultiplyMatrix(MultiplyMatrix(rx, ry), rz));
    // The Y·X·Z table is laid out row by row, i.e. the inverse turn.
    obj.TypeRot = TTypeRotation::trEilerYXZ;
    expectNear(obj.NextRotation(), transpose(MultiplyMatrix(MultiplyMatrix(ry, rx), rz)));
    obj.TypeRot = TTypeRotation::trEilerZYX;
    const TMatrix4 zyx = MultiplyMatrix(MultiplyMatrix(rz, ry), rx);
    expectNear(obj.NextRotation(), zyx);
    obj.TypeRot = TTypeRotation::trMatrix;  // uses the MatrixR that trEilerZYX wrote
    expectNear(obj.NextRotation(), zyx);
    EXPECT_EQ(obj.PosRotX, 20.0f) << "only trDelta consumes the angles";

    obj.TypeRot = TTypeRotation::trQuaternion;
    // Half of 60 degrees in radians, for the quaternion (0, 0, sin 30°, cos 30°).
    const float half = 30 * float(M_PI) / 180;  // 60 degrees about Z
    obj.QuaterR = {0, 0, std::sin(half), std::cos(half)};
    // The result is the transpose of a 60 degree Z turn, which equals the -60 degree turn.
    expectNear(obj.NextRotation(), RotationMatrix(-60, 0, 0, 1));
}

TEST_F(SceneWindowTest, MemoryShortageLeavesTheElementAsItWas) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer allocators abort on huge requests";
#endif
    // Overcommit mode 1 makes the Linux kernel grant any allocation, so the refusal this test
    // needs cannot happen there.
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    int overcommit = 0;
    if (mode >> overcommit && overcommit == 1) GTEST_SKIP() << "every allocation succeeds here";
    TObject3D& obj = Obj(0);
    const auto tris = Square(5);
    ASSERT_EQ(obj.AddElement(0, tvFill), 0);
    ASSERT_TRUE(obj.AddArrayDataToElement(0, tris.data(), 2));
    // About 100 GB: more than the machine can promise.
    EXPECT_FALSE(obj.AddArrayDataToElement(0, tris.data(), INT_MAX));
    // The failure shows the first plain message text and leaves the two triangles already stored
    // untouched.
    EXPECT_EQ(messages.PlainMessages(), QStringList{MsgText[0]});
    EXPECT_EQ(obj.Elements[0].Triangle.size(), 2u);
}

TEST_F(SceneWindowTest, ElementDataChangesWithoutAContextAreKept) {
    TObject3D& obj = Obj(0);
    AddCompiled(obj, RGBColor(9, 9, 9), tvFill, Square(5));
    // With the context gone, element data can still change, but list ids stay 0 and compiling
    // fails without a warning.
    scene->DestroyOpenGL();
    EXPECT_EQ(obj.AddElement(RGBColor(8, 8, 8), tvLines), 1);
    obj.AddDataToElement(1, Square(5)[0]);
    EXPECT_FALSE(obj.CreateSelObject(1)) << "nothing to compile into";
    obj.DeleteElementObject(0);
    ASSERT_EQ(obj.Elements.size(), 1u);
    EXPECT_EQ(obj.Elements[0].Color, RGBColor(8, 8, 8));
    EXPECT_EQ(obj.ListObjects, std::vector<unsigned>{0});
    EXPECT_TRUE(messages.Entries().isEmpty());

    // Grab paints, and the paint recreates the context. After that the element compiles and draws
    // with no warning.
    Grab();
    ASSERT_TRUE(scene->GLInit());
    EXPECT_TRUE(obj.CreateSelObject(0));
    scene->DrawAll();
    EXPECT_TRUE(messages.Entries().isEmpty());
}
