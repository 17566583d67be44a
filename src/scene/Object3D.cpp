/*
 * Keeps each scene object's elements paired with their display lists, compiles an element into a
 * list on request and draws the compiled lists under the object's rotation and offset. Elements
 * are filled by AddElement and the AddData calls, then compiled one by one by CreateSelObject;
 * Draw calls the lists. A context loss only forgets list ids, and FDetached lets drawing skip
 * uncompiled ones quietly until each is compiled again. The collection owns its objects and
 * redraws its scene on each change.
 */
#include "scene/Object3D.h"

#include <new>
#include <stdexcept>

#include "core/Global.h"
#include "core/Messages.h"
#include "scene/GLHeaders.h"
#include "scene/OpenGLControl.h"

using namespace scenebase;

namespace {

const QString& Msg003() {
    static const QString t =
        QStringLiteral("Критическая ошибка 003\rВозможно недостаточно памяти компьютера");
    return t;
}

void ShowMemoryMessage() { ShowPlainMessage(MsgText[0]); }

}  // namespace

TObject3D::TObject3D(TObject3Ds* collection) : matrix(IdentityMatrix()), FCollection(collection) {}

TObject3D::~TObject3D() {
    // Names are freed only when the scene's context can be made current.
    if (BeginGL()) Texture.DeleteName();
    DeleteAllElements();
}

// True only for an attached scene whose GL is initialised and whose context became current.
bool TObject3D::BeginGL() { return FScene && FScene->GLInit() && FScene->MakeContextCurrent(); }

void TObject3D::SetVisible(bool on) {
    FVisible = on;
    if (!on && FCollection) FCollection->Update();
}

void TObject3D::AttachTo(TOpenGLControl* scene) {
    FScene = scene;
    // Without a current context only the scene is recorded; no texture name is made.
    if (scene && scene->MakeContextCurrent()) {
        Texture.GenerateName();
        Texture.BuildTexture();
    }
}

void TObject3D::DetachContext(bool deleteGL) {
    if (deleteGL) {
        for (unsigned id : ListObjects)
            if (id) glDeleteLists(id, 1);
        Texture.DeleteName();
    }
    Texture.ForgetName();
    // A second loss before the elements were compiled again keeps waiting for them.
    for (unsigned& id : ListObjects) {
        // Set only if some list had been compiled; with none, FDetached keeps its value.
        if (id) FDetached = true;
        id = 0;
    }
}

// ---- element data ----

int TObject3D::AddElement(TColor Color, uint8_t TypeVis) {
    // Checked before adding, so a broken pair is reported and not made worse.
    if (Elements.size() != ListObjects.size()) {
        ShowWarningBox(QStringLiteral("Критическая ошибка 005 - %1:%2")
                           .arg(qsizetype(Elements.size()) - 1)
                           .arg(qsizetype(ListObjects.size()) - 1));
        return -1;
    }
    try {
        Elements.push_back(TElement{Color, TypeVis, {}});
    } catch (const std::bad_alloc&) {
        ShowMemoryMessage();
        return -1;
    }
    try {
        ListObjects.push_back(0);
    } catch (const std::bad_alloc&) {
        Elements.pop_back();  // keep the two arrays paired
        ShowMemoryMessage();
        return -1;
    }
    // Returns the new element's index, 2 when two elements existed.
    return int(Elements.size()) - 1;
}

void TObject3D::AddDataToElement(int NumEl, const TTriangle& T) {
    if (NumEl < 0 || size_t(NumEl) >= Elements.size()) return;
    try {
        Elements[size_t(NumEl)].Triangle.push_back(T);
    } catch (const std::bad_alloc&) {
        ShowMemoryMessage();
    }
}

bool TObject3D::AddArrayDataToElement(int NumEl, const TTriangle* pT, int Count) {
    if (NumEl < 0 || size_t(NumEl) >= Elements.size()) return false;
    if (Count < 0 || (Count > 0 && pT == nullptr)) return false;
    TMasTriangle& tri = Elements[size_t(NumEl)].Triangle;
    // Reserving first puts the only step that can fail before any insertion, so a failure leaves
    // the element unchanged.
    const size_t needed = tri.size() + size_t(Count);
    try {
        if (needed > tri.capacity()) tri.reserve(needed);
    } catch (const std::bad_alloc&) {
        ShowMemoryMessage();
        return false;
    } catch (const std::length_error&) {
        ShowMemoryMessage();
        return false;
    }
    tri.insert(tri.end(), pT, pT + Count);  // no reallocation left to fail
    return true;
}

void TObject3D::ChangeAttributeElemenObject(int NumEl, TColor Color, uint8_t TypeVis) {
    if (NumEl < 0 || size_t(NumEl) >= Elements.size()) return;
    Elements[size_t(NumEl)].Color = Color;
    Elements[size_t(NumEl)].TypeVis = TypeVis;
}

// ---- display lists ----

bool TObject3D::CreateSelObject(int NumEl) {
    if (Elements.empty()) {
        ShowWarningBox(QStringLiteral("Критическая ошибка 006"));
        return false;
    }
    if (NumEl < 0 || NumEl > int(ListObjects.size()) - 1) {
        ShowWarningBox(QStringLiteral("Критическая ошибка 007"));
        return false;
    }
    if (Elements.size() != ListObjects.size()) {
        ShowWarningBox(QStringLiteral("Критическая ошибка 008"));
        return false;
    }
    if (!BeginGL()) return false;  // no context: nothing to compile into

    unsigned& id = ListObjects[size_t(NumEl)];
    // Any earlier list of this element is freed before the new name replaces it.
    if (id) glDeleteLists(id, 1);
    id = glGenLists(1);
    if (id == 0) {
        ShowWarningBox(QStringLiteral("Критическая ошибка GenLists"));
        return false;
    }
    const TElement& el = Elements[size_t(NumEl)];
    glNewList(id, GL_COMPILE);
    auto drawTriangles = [&el] {
        glBegin(GL_TRIANGLES);
        for (const TTriangle& t : el.Triangle) {
            glNormal3fv(t[0].data());
            glVertex3fv(t[1].data());
            glVertex3fv(t[2].data());
            glVertex3fv(t[3].data());
        }
        glEnd();
    };
    switch (el.TypeVis) {
        case tvFill:
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            break;
        case tvLines:
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            break;
        // Edged fill draws the triangles twice: black outlines, then the fill in the element's
        // colour.
        case tvEdgedFill:
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glColor3f(0, 0, 0);
            drawTriangles();
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            break;
        default:
            break;
    }
    // A TypeVis outside the three sets no mode, so the list draws in whatever polygon mode is
    // current when called.
    TOpenGLControl::SetGLColor(el.Color);
    drawTriangles();
    glEndList();

    // FDetached clears only once no element is left with list 0.
    if (FDetached) {
        FDetached = false;
        for (unsigned l : ListObjects)
            if (l == 0) FDetached = true;
    }
    return true;
}

void TObject3D::DeleteElementObject(int NumEl) {
    if (NumEl < 0 || size_t(NumEl) >= Elements.size() || size_t(NumEl) >= ListObjects.size())
        return;
    if (Elements.size() != ListObjects.size()) {
        ShowWarningBox(QStringLiteral("Критическая ошибка 004"));
        return;
    }
    const unsigned id = ListObjects[size_t(NumEl)];
    // The element and its slot are erased even when the list cannot be freed, so the pair stays
    // matched.
    if (id && BeginGL()) glDeleteLists(id, 1);
    Elements.erase(Elements.begin() + NumEl);
    ListObjects.erase(ListObjects.begin() + NumEl);
}

void TObject3D::DeleteLists() {
    if (FScene && BeginGL())
        for (unsigned id : ListObjects)
            if (id) glDeleteLists(id, 1);
    ListObjects.clear();
}

void TObject3D::DeleteAllElements() {
    DeleteLists();
    Elements.clear();
    FDetached = false;
}

void TObject3D::LoadTexture() {
    if (BeginGL()) Texture.BuildTexture();
}

void TObject3D::ClearTexture() {
    if (BeginGL()) Texture.ResetTexture();
}

// ---- drawing ----

TMatrix4 TObject3D::NextRotation() {
    if (TypeRot != TTypeRotation::trDelta)
        return ItemRotation(TypeRot, PosRotX, PosRotY, PosRotZ, MatrixR, QuaterR);
    // The angles are one-off increments in the parent frame, one axis per frame.
    if (PosRotX != 0) {
        // PosRotX 10 is folded in once and reset, so later frames add nothing; with X and Y both
        // set, X goes in this frame and Y in the next.
        matrix = MultiplyMatrix(RotationMatrix(PosRotX, 1, 0, 0), matrix);
        PosRotX = 0;
    } else if (PosRotY != 0) {
        matrix = MultiplyMatrix(RotationMatrix(PosRotY, 0, 1, 0), matrix);
        PosRotY = 0;
    } else if (PosRotZ != 0) {
        matrix = MultiplyMatrix(RotationMatrix(PosRotZ, 0, 0, 1), matrix);
        PosRotZ = 0;
    }
    return matrix;
}

void TObject3D::Draw() {
    // A hidden or disabled object also leaves its pending trDelta angles untouched.
    if (!FVisible || !DrawEnable) return;
    glPushMatrix();
    const TMatrix4 rotation = NextRotation();
    glMultMatrixf(rotation.data());
    // Applied after the rotation, the offset moves along the object's rotated axes.
    glTranslatef(PosMovX, PosMovY, PosMovZ);
    if (LightOn)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    CallLists();
    // Push and pop keep this object's transform from reaching the next one.
    glPopMatrix();
}

void TObject3D::CallLists() {
    if (!FScene || !FScene->MakeContextCurrent()) return;
    bool metUncompiled = false;
    for (size_t i = 0; i < ListObjects.size(); ++i) {
        if (ListObjects[i] != 0) {
            glCallList(ListObjects[i]);
            continue;
        }
        if (FDetached) continue;  // waiting for CreateSelObject after a context loss
        metUncompiled = true;
        // The uncompiled tail is dropped from the drawing.
        if (i > 0) ListObjects.resize(i);
        break;
    }
    // Reported once per call, however many elements are uncompiled.
    if (metUncompiled) FScene->ReportMessage(Msg003());
}

// ---- collection ----

TObject3D* TObject3Ds::Add() {
    FItems.push_back(std::make_unique<TObject3D>(this));
    TObject3D* obj = FItems.back().get();
    // Attached at once, so the new object gets its texture when the owner's context can be made
    // current.
    if (FOwner) obj->AttachTo(FOwner);
    Update();
    return obj;
}

TObject3D* TObject3Ds::Items(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[size_t(Index)].get();
}

void TObject3Ds::Delete(int Index) {
    if (Index < 0 || Index >= Count()) return;
    // Erasing destroys the object, whose destructor frees its GL names when a context can be made
    // current.
    FItems.erase(FItems.begin() + Index);
    Update();
}

void TObject3Ds::Clear() {
    FItems.clear();
    Update();
}

void TObject3Ds::Update() {
    if (FOwner) FOwner->DrawAll();
}
