// The About box: texts, fixed size, closing, and the link's hover and click.

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPushButton>
#include <QTest>

#include "app/AboutBox.h"

namespace {

// Checks the fixed texts and that the dialog cannot be resized, since its minimum size equals its
// maximum size. Also checks that the link label shows exactly its own URL and offers a hand
// cursor.
TEST(FrameAboutBox, TextsAndFixedSize) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "О программе...");
    EXPECT_EQ(box.ProductName->text(), "Программа: DId (x64)");
    EXPECT_EQ(box.Version->text(), "Версия: 3.0.8b");
    EXPECT_FALSE(box.Copyright->text().isEmpty());
    EXPECT_EQ(box.Comments->text(),
              "Комментарий: Программа предназначена для работы с триангуляционными лазерными "
              "датчиками серии: DId");
    EXPECT_TRUE(box.Comments->wordWrap());
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    EXPECT_EQ(box.OKButton->text(), "OK");
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_TRUE(box.L_WebLink->Url().isValid());
    EXPECT_EQ(box.L_WebLink->text(), box.L_WebLink->Url().toString());
    EXPECT_EQ(box.L_WebLink->cursor().shape(), Qt::PointingHandCursor);

    // Heights are only final once the window is exposed and laid out, so the fit check waits for
    // that.
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // All texts fit: the word-wrapped comment is not cut off.
    EXPECT_GE(box.Comments->height(), box.Comments->heightForWidth(box.Comments->width()));
}

TEST(FrameAboutBox, EscAndOkClose) {
    // Each case closes a fresh box in its own way. Esc must reject and OK must accept, and either
    // one hides the box.
    const struct {
        const char* how;
        bool viaOk;
        int result;
    } cases[] = {{"Esc", false, QDialog::Rejected}, {"OK", true, QDialog::Accepted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TAboutBox box;
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        if (c.viaOk)
            QTest::mouseClick(box.OKButton, Qt::LeftButton);
        else
            QTest::keyClick(&box, Qt::Key_Escape);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), c.result);
    }
}

// OpenUrl is replaced by a recorder that returns true. The click then opens no browser, and the
// test can see which URL would have been opened.
TEST(FrameAboutBox, LinkUnderlinesOnHoverAndOpensOnClick) {
    TAboutBox box;
    QList<QUrl> opened;
    box.L_WebLink->OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    TLinkLabel* link = box.L_WebLink;
    EXPECT_FALSE(link->font().underline());

    // The enter event is sent directly because the real pointer does not move. The point lies
    // inside the label.
    const QPointF inside(2, 2);
    QEnterEvent enter(inside, link->mapToGlobal(inside), link->mapToGlobal(inside));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().underline());

    // One full click inside the label opens its URL exactly once.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{link->Url()});
    // A press that ends outside the label is no click.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(2, 2));
    // The release at (-5, -5) lies outside the label, so the recorded list must stay at one entry.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(opened.size(), 1);
}

}  // namespace
